
  // How far back an edit can change what the highlighter decided.
  //
  // A stretch of a pass decides its colours by searching the text with its
  // language's patterns, each search starting at one place and reading on
  // as far as the pattern's paths go: a pattern looking for the parenthesis
  // after a long list of names reads far past where it started. An edit can
  // change what a stretch before it decided only through a search that
  // started in the stretch and read as far as the edit (the grammars'
  // callbacks that read the text themselves are counted by the highlighter
  // apart, see `readAhead`).
  //
  // For a language this builds one automaton out of every pattern its modes
  // search with, which accepts at least every text a search can read
  // through: every prefix of what a pattern can match, a lookahead's reading
  // as well, assertions taken as passing, a back-reference as what its group
  // can match. Run backwards from the edit, it finds the earliest place
  // where a search could have started and still read up to the edit.

  const reachAutomata = new WeakMap();

  // The syntax tree of a pattern's source, as the engine reads it: atoms
  // (one character each, kept as their own source), sequences,
  // alternatives, groups, lookarounds, assertions (empty), back-references
  // and repetitions.
  function parsePattern(text, unicode) {
    let at = 0;
    // The capture groups, counted first: a back-reference may come before
    // its group.
    let groupTotal = 0;
    let hasNames = false;
    for (let i = 0, inClass = false; i < text.length; i++) {
      const c = text[i];
      if (c === "\\") { i++; continue; }
      if (inClass) { if (c === "]") inClass = false; continue; }
      if (c === "[") { inClass = true; continue; }
      if (c === "(" && (text[i + 1] !== "?" || (text[i + 2] === "<" && text[i + 3] !== "=" && text[i + 3] !== "!"))) {
        groupTotal++;
        if (text[i + 1] === "?") hasNames = true;
      }
    }
    const groups = [];
    const named = Object.create(null);
    let groupCount = 0;

    const fail = () => { throw new Error("pattern not read"); };
    const expect = (c) => { if (text[at] !== c) fail(); at++; };

    function alternatives() {
      const items = [sequence()];
      while (text[at] === "|") { at++; items.push(sequence()); }
      return items.length === 1 ? items[0] : { t: "alt", items };
    }
    function sequence() {
      const items = [];
      while (at < text.length && text[at] !== "|" && text[at] !== ")") items.push(repeated(atom()));
      return { t: "seq", items };
    }
    function repeated(node) {
      const c = text[at];
      let min, max;
      if (c === "*") { min = 0; max = Infinity; at++; }
      else if (c === "+") { min = 1; max = Infinity; at++; }
      else if (c === "?") { min = 0; max = 1; at++; }
      else if (c === "{") {
        const m = /^\{(\d+)(,(\d*))?\}/.exec(text.slice(at, at + 24));
        if (!m) return node;
        min = Number(m[1]);
        max = m[2] === undefined ? min : (m[3] === "" ? Infinity : Number(m[3]));
        at += m[0].length;
      } else {
        return node;
      }
      if (text[at] === "?") at++;
      return { t: "rep", min, max, body: node };
    }
    function escapeLength() {
      const d = text[at + 1];
      const hex = (from, n) => /^[0-9a-fA-F]+$/.test(text.slice(from, from + n)) && text.length >= from + n;
      if (d === "x") return hex(at + 2, 2) ? 4 : 2;
      if (d === "u") {
        if (unicode && text[at + 2] === "{") { const end = text.indexOf("}", at); if (end < 0) fail(); return end - at + 1; }
        return hex(at + 2, 4) ? 6 : 2;
      }
      if ((d === "p" || d === "P") && unicode) { const end = text.indexOf("}", at); if (end < 0) fail(); return end - at + 1; }
      if (d === "c") return /^[A-Za-z]$/.test(text[at + 2] || "") ? 3 : 2;
      if (d === "0" && !unicode) return 2 + (/^[0-7]{0,2}/.exec(text.slice(at + 2))[0].length);
      return 2;
    }
    function atom() {
      const c = text[at];
      if (c === undefined) fail();
      if (c === "(") {
        at++;
        if (text.startsWith("?:", at)) { at += 2; const body = alternatives(); expect(")"); return { t: "group", body }; }
        if (text.startsWith("?=", at) || text.startsWith("?!", at)) {
          at += 2; const body = alternatives(); expect(")"); return { t: "look", ahead: true, body };
        }
        if (text.startsWith("?<=", at) || text.startsWith("?<!", at)) {
          at += 3; const body = alternatives(); expect(")"); return { t: "look", ahead: false, body };
        }
        let name = null;
        if (text.startsWith("?<", at)) {
          const end = text.indexOf(">", at);
          if (end < 0) fail();
          name = text.slice(at + 2, end);
          at = end + 1;
        } else if (text[at] === "?") {
          fail();
        }
        const node = { t: "group", index: ++groupCount, body: null };
        groups[node.index] = node;
        if (name !== null) named[name] = node;
        node.body = alternatives();
        expect(")");
        return node;
      }
      if (c === "[") {
        const start = at++;
        if (text[at] === "^") at++;
        while (at < text.length && text[at] !== "]") at += text[at] === "\\" ? 2 : 1;
        expect("]");
        return { t: "atom", source: text.slice(start, at) };
      }
      if (c === "\\") {
        const d = text[at + 1];
        if (d === undefined) fail();
        if (d === "b" || d === "B") { at += 2; return { t: "empty" }; }
        if (d >= "1" && d <= "9") {
          const digits = /^\d+/.exec(text.slice(at + 1))[0];
          if (Number(digits) <= groupTotal) {
            at += 1 + digits.length;
            return { t: "backref", index: Number(digits) };
          }
          if (unicode) fail();
          // A legacy octal escape, or an escaped 8 or 9.
          const octal = /^[0-7]{1,3}/.exec(digits);
          let length = octal ? octal[0].length : 1;
          while (length > 1 && parseInt(digits.slice(0, length), 8) > 255) length--;
          at += 1 + length;
          return { t: "atom", source: text.slice(at - 1 - length, at) };
        }
        if (d === "k" && (unicode || hasNames) && text[at + 2] === "<") {
          const end = text.indexOf(">", at);
          if (end < 0) fail();
          const name = text.slice(at + 3, end);
          at = end + 1;
          return { t: "backref", name };
        }
        const length = escapeLength();
        at += length;
        return { t: "atom", source: text.slice(at - length, at) };
      }
      if (c === "^" || c === "$") { at++; return { t: "empty" }; }
      if (c === ")" || c === "|") fail();
      at++;
      // A brace that starts no repetition is a character of its own.
      const literal = "\\^$.*+?()[]{}|/".includes(c) ? "\\" + c : c;
      return { t: "atom", source: literal };
    }

    const tree = alternatives();
    if (at !== text.length) fail();
    return { tree, groups, named };
  }

  // Adds a pattern's tree to the automaton, from state `from`; the state
  // its paths end in.
  function addPattern(automaton, pattern, from) {
    const open = new Set();
    function state() {
      automaton.epsilon.push([]);
      return automaton.stateCount++;
    }
    function atomIndex(sourceText) {
      let index = automaton.atomIndexes.get(sourceText);
      if (index === undefined) {
        index = automaton.atoms.length;
        let test;
        try {
          test = new RegExp(sourceText, automaton.flags);
        } catch (err) {
          test = null; // read as any character
        }
        automaton.atoms.push(test);
        automaton.atomIndexes.set(sourceText, index);
      }
      return index;
    }
    function build(node, start) {
      switch (node.t) {
        case "atom": {
          const end = state();
          automaton.edges.push(start, atomIndex(node.source), end);
          return end;
        }
        case "empty":
          return start;
        case "seq": {
          let at = start;
          for (const item of node.items) at = build(item, at);
          return at;
        }
        case "alt": {
          const end = state();
          for (const item of node.items) automaton.epsilon[build(item, start)].push(end);
          return end;
        }
        case "group": {
          if (node.index) open.add(node.index);
          const end = build(node.body, start);
          if (node.index) open.delete(node.index);
          return end;
        }
        case "look":
          // What a lookahead reads is read; then the path goes on from
          // where it was. A lookbehind reads only what came before.
          if (node.ahead) build(node.body, start);
          return start;
        case "backref": {
          const group = node.index ? pattern.groups[node.index] : pattern.named[node.name];
          if (!group || open.has(group.index)) return start;
          return build(group, start);
        }
        case "rep": {
          // Fewer required copies, and a loop for many optional ones, only
          // accept more.
          const min = Math.min(node.min, 4);
          let at = start;
          for (let i = 0; i < min; i++) at = build(node.body, at);
          if (node.max === Infinity || node.max - min > 12) {
            const loop = state();
            automaton.epsilon[at].push(loop);
            automaton.epsilon[build(node.body, loop)].push(loop);
            return loop;
          }
          for (let i = min; i < node.max; i++) {
            const end = build(node.body, at);
            automaton.epsilon[at].push(end);
            at = end;
          }
          return at;
        }
      }
      throw new Error("unknown node");
    }
    build(pattern.tree, from);
  }

  // The automaton of every pattern the compiled language `root` searches
  // with; null when a pattern could not be read.
  function reachAutomaton(root, language) {
    if (reachAutomata.has(root)) return reachAutomata.get(root);
    let automaton = {
      flags: (language.case_insensitive ? "i" : "") + (language.unicodeRegex ? "u" : ""),
      stateCount: 0,
      epsilon: [],
      edges: [],
      atoms: [],
      atomIndexes: new Map(),
      rows: []
    };
    try {
      automaton.epsilon.push([]);
      automaton.start = automaton.stateCount++;
      const seen = new Set();
      for (const mode of modeTable(root).modes) {
        if (!mode.matcher) continue;
        for (const [rule] of mode.matcher.rules) {
          const text = source(rule);
          if (!text || seen.has(text)) continue;
          seen.add(text);
          addPattern(automaton, parsePattern(text, !!language.unicodeRegex), automaton.start);
        }
      }
      // Each state's incoming edges, in flat arrays: from
      // `incoming[state]` to `incoming[state + 1]`, the states before it
      // (`from`) with the atom read on the way (`atom`); likewise the states
      // that reach it reading nothing.
      const count = automaton.stateCount;
      const edgeCount = automaton.edges.length / 3;
      automaton.incoming = new Int32Array(count + 1);
      automaton.from = new Int32Array(edgeCount);
      automaton.atom = new Int32Array(edgeCount);
      for (let i = 0; i < automaton.edges.length; i += 3) automaton.incoming[automaton.edges[i + 2] + 1]++;
      for (let i = 0; i < count; i++) automaton.incoming[i + 1] += automaton.incoming[i];
      const filled = automaton.incoming.slice(0, count);
      for (let i = 0; i < automaton.edges.length; i += 3) {
        const at = filled[automaton.edges[i + 2]]++;
        automaton.from[at] = automaton.edges[i];
        automaton.atom[at] = automaton.edges[i + 1];
      }
      let emptyCount = 0;
      for (let i = 0; i < count; i++) emptyCount += automaton.epsilon[i].length;
      automaton.incomingEmpty = new Int32Array(count + 1);
      automaton.fromEmpty = new Int32Array(emptyCount);
      for (let i = 0; i < count; i++) {
        const targets = automaton.epsilon[i];
        for (let k = 0; k < targets.length; k++) automaton.incomingEmpty[targets[k] + 1]++;
      }
      for (let i = 0; i < count; i++) automaton.incomingEmpty[i + 1] += automaton.incomingEmpty[i];
      const filledEmpty = automaton.incomingEmpty.slice(0, count);
      for (let i = 0; i < count; i++) {
        const targets = automaton.epsilon[i];
        for (let k = 0; k < targets.length; k++) automaton.fromEmpty[filledEmpty[targets[k]]++] = i;
      }
      automaton.edges = null;
      automaton.epsilon = null;
      automaton.marks = new Int32Array(count);
      automaton.generation = 0;
      // Two sets of states, the one stepped from and the one stepped to.
      automaton.sets = [new Int32Array(count), new Int32Array(count)];
    } catch (err) {
      automaton = null;
    }
    reachAutomata.set(root, automaton);
    return automaton;
  }

  // Which atoms of the automaton read the unit `code`: 1 for those that
  // do, 0 for those that do not, -1 for those not asked yet (atomReads
  // answers them). A surrogate, which a pattern of code points reads as
  // half of one, is read by every atom.
  function atomRow(automaton, code) {
    let row = automaton.rows[code];
    if (row === undefined) {
      row = new Int8Array(automaton.atoms.length).fill(code >= 0xD800 && code <= 0xDFFF ? 1 : -1);
      automaton.rows[code] = row;
    }
    return row;
  }

  function atomReads(automaton, row, index, code) {
    const test = automaton.atoms[index];
    const answer = !test || test.test(String.fromCharCode(code)) ? 1 : 0;
    row[index] = answer;
    return answer === 1;
  }

  // The earliest place before `at` from which a search of the language
  // `languageName` could read up to `at` in `code`; `at` when there is
  // none. 0 when it cannot tell, or telling would cost more than `budget`
  // steps.
  hljs.resumableReach = function(languageName, code, at, budget) {
    const found = getLanguage(languageName);
    if (!found) return 0;
    const automaton = reachAutomaton(compileLanguage(found), found);
    if (!automaton) return 0;
    at = Math.max(0, Math.min(at, code.length));
    const count = automaton.stateCount;
    const marks = automaton.marks;
    const incoming = automaton.incoming;
    const from = automaton.from;
    const atom = automaton.atom;
    const incomingEmpty = automaton.incomingEmpty;
    const fromEmpty = automaton.fromEmpty;
    let states = automaton.sets[0];
    let next = automaton.sets[1];
    // Steps back over one unit from the `size` states of `states` into
    // `into` (at `offset`): the states from which some path reads it into
    // one of them, and those that reach them reading nothing. The new size.
    const stepBack = (states, size, unit, into, offset, generation) => {
      const row = atomRow(automaton, unit);
      let added = offset;
      for (let i = 0; i < size; i++) {
        const state = states[i];
        const end = incoming[state + 1];
        budget -= end - incoming[state] + 1;
        for (let e = incoming[state]; e < end; e++) {
          const before = from[e];
          if (marks[before] === generation) continue;
          const reads = row[atom[e]];
          if (reads === 1 || (reads < 0 && atomReads(automaton, row, atom[e], unit))) {
            marks[before] = generation;
            into[added++] = before;
          }
        }
      }
      for (let i = offset; i < added; i++) {
        const state = into[i];
        const end = incomingEmpty[state + 1];
        budget -= end - incomingEmpty[state] + 1;
        for (let e = incomingEmpty[state]; e < end; e++) {
          const before = fromEmpty[e];
          if (marks[before] !== generation) {
            marks[before] = generation;
            into[added++] = before;
          }
        }
      }
      return added;
    };
    // At `at`, a path may be in any state.
    let size = count;
    for (let i = 0; i < count; i++) states[i] = i;
    let earliest = at;
    let j = at;
    while (j > 0 && size > 0) {
      if (budget < 0) return 0;
      const unit = code.charCodeAt(j - 1);
      const high = j >= 2 ? code.charCodeAt(j - 2) : 0;
      const generation = ++automaton.generation;
      if (unit >= 0xDC00 && unit <= 0xDFFF && high >= 0xD800 && high <= 0xDBFF) {
        // A pair of surrogates: one character to a pattern of code points,
        // two to the others. Between the two, and before both.
        const middle = stepBack(states, size, unit, next, 0, generation);
        if (marks[automaton.start] === generation) earliest = j - 1;
        // The set before both holds the middle one too (one step of a
        // pattern of code points), and what steps back from it.
        const generationBefore = ++automaton.generation;
        for (let i = 0; i < middle; i++) marks[next[i]] = generationBefore;
        size = stepBack(next, middle, high, next, middle, generationBefore);
        j -= 2;
      } else {
        size = stepBack(states, size, unit, next, 0, generation);
        j -= 1;
      }
      const swap = states;
      states = next;
      next = swap;
      if (size > 0 && marks[automaton.start] === automaton.generation) earliest = j;
    }
    return budget < 0 ? 0 : earliest;
  };
