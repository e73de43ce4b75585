  // highlight.js's own highlight function (BSD-3-Clause, see
  // licenses/highlightjs.txt), changed so that a call can stop part-way and a
  // later call go on exactly where it stopped: `resumption` gives the state
  // to go on from, where, and where to stop. Without it the function is the
  // original, but that a continuation's scopes are named as the modes named
  // them when they began, and that the result says whether a grammar's
  // callback read the text itself (`_readAhead`).

  function _highlight(languageName, codeToHighlight, ignoreIllegals, continuation, resumption) {
    const keywordHits = Object.create(null);

    /**
     * Return keyword data if a match is a keyword
     * @param {CompiledMode} mode - current mode
     * @param {string} matchText - the textual match
     * @returns {KeywordData | false}
     */
    function keywordData(mode, matchText) {
      return mode.keywords[matchText];
    }

    function processKeywords() {
      if (!top.keywords) {
        emitter.addText(modeBuffer);
        return;
      }

      let lastIndex = 0;
      top.keywordPatternRe.lastIndex = 0;
      let match = top.keywordPatternRe.exec(modeBuffer);
      let buf = "";

      while (match) {
        buf += modeBuffer.substring(lastIndex, match.index);
        const word = language.case_insensitive ? match[0].toLowerCase() : match[0];
        const data = keywordData(top, word);
        if (data) {
          const [kind, keywordRelevance] = data;
          emitter.addText(buf);
          buf = "";

          keywordHits[word] = (keywordHits[word] || 0) + 1;
          if (keywordHits[word] <= MAX_KEYWORD_HITS) relevance += keywordRelevance;
          if (kind.startsWith("_")) {
            // _ implied for relevance only, do not highlight
            // by applying a class name
            buf += match[0];
          } else {
            const cssClass = language.classNameAliases[kind] || kind;
            emitKeyword(match[0], cssClass);
          }
        } else {
          buf += match[0];
        }
        lastIndex = top.keywordPatternRe.lastIndex;
        match = top.keywordPatternRe.exec(modeBuffer);
      }
      buf += modeBuffer.substring(lastIndex);
      emitter.addText(buf);
    }

    function processSubLanguage() {
      if (modeBuffer === "") return;
      /** @type HighlightResult */
      let result = null;

      if (typeof top.subLanguage === 'string') {
        if (!languages[top.subLanguage]) {
          emitter.addText(modeBuffer);
          return;
        }
        result = _highlight(top.subLanguage, modeBuffer, true, continuations[top.subLanguage]);
        continuations[top.subLanguage] = /** @type {CompiledMode} */ (result._top);
      } else {
        result = highlightAuto(modeBuffer, top.subLanguage.length ? top.subLanguage : null);
      }

      // Counting embedded language score towards the host language may be disabled
      // with zeroing the containing mode relevance. Use case in point is Markdown that
      // allows XML everywhere and makes every XML snippet to have a much larger Markdown
      // score.
      if (top.relevance > 0) {
        relevance += result.relevance;
      }
      emitter.__addSublanguage(result._emitter, result.language);
    }

    function processBuffer() {
      if (top.subLanguage != null) {
        processSubLanguage();
      } else {
        processKeywords();
      }
      modeBuffer = '';
    }

    /**
     * @param {string} text
     * @param {string} scope
     */
    function emitKeyword(keyword, scope) {
      if (keyword === "") return;

      emitter.startScope(scope);
      emitter.addText(keyword);
      emitter.endScope();
    }

    /**
     * @param {CompiledScope} scope
     * @param {RegExpMatchArray} match
     */
    function emitMultiClass(scope, match) {
      let i = 1;
      const max = match.length - 1;
      while (i <= max) {
        if (!scope._emit[i]) { i++; continue; }
        const klass = language.classNameAliases[scope[i]] || scope[i];
        const text = match[i];
        if (klass) {
          emitKeyword(text, klass);
        } else {
          modeBuffer = text;
          processKeywords();
          modeBuffer = "";
        }
        i++;
      }
    }

    /**
     * @param {CompiledMode} mode - new mode to start
     * @param {RegExpMatchArray} match
     */
    function startNewMode(mode, match) {
      if (mode.scope && typeof mode.scope === "string") {
        emitter.openNode(language.classNameAliases[mode.scope] || mode.scope);
      }
      if (mode.beginScope) {
        // beginScope just wraps the begin match itself in a scope
        if (mode.beginScope._wrap) {
          emitKeyword(modeBuffer, language.classNameAliases[mode.beginScope._wrap] || mode.beginScope._wrap);
          modeBuffer = "";
        } else if (mode.beginScope._multi) {
          // at this point modeBuffer should just be the match
          emitMultiClass(mode.beginScope, match);
          modeBuffer = "";
        }
      }

      top = Object.create(mode, { parent: { value: top } });
      return top;
    }

    /**
     * @param {CompiledMode } mode - the mode to potentially end
     * @param {RegExpMatchArray} match - the latest match
     * @param {string} matchPlusRemainder - match plus remainder of content
     * @returns {CompiledMode | void} - the next mode, or if void continue on in current mode
     */
    function endOfMode(mode, match, matchPlusRemainder) {
      let matched = startsWith(mode.endRe, matchPlusRemainder);

      if (matched) {
        if (mode["on:end"]) {
          const resp = new Response(mode);
          callGrammar(mode["on:end"], match, resp);
          if (resp.isMatchIgnored) matched = false;
        }

        if (matched) {
          while (mode.endsParent && mode.parent) {
            mode = mode.parent;
          }
          return mode;
        }
      }
      // even if on:end fires an `ignore` it's still possible
      // that we might trigger the end node because of a parent mode
      if (mode.endsWithParent) {
        return endOfMode(mode.parent, match, matchPlusRemainder);
      }
    }

    /**
     * Handle matching but then ignoring a sequence of text
     *
     * @param {string} lexeme - string containing full match text
     */
    function doIgnore(lexeme) {
      if (top.matcher.regexIndex === 0) {
        // no more regexes to potentially match here, so we move the cursor forward one
        // space
        modeBuffer += lexeme[0];
        return 1;
      } else {
        // no need to move the cursor, we still have additional regexes to try and
        // match at this very spot
        resumeScanAtSamePosition = true;
        return 0;
      }
    }

    /**
     * Handle the start of a new potential mode match
     *
     * @param {EnhancedMatch} match - the current match
     * @returns {number} how far to advance the parse cursor
     */
    function doBeginMatch(match) {
      const lexeme = match[0];
      const newMode = match.rule;

      const resp = new Response(newMode);
      // first internal before callbacks, then the public ones
      if (newMode.__beforeBegin) {
        newMode.__beforeBegin(match, resp);
        if (resp.isMatchIgnored) return doIgnore(lexeme);
      }
      if (newMode["on:begin"]) {
        callGrammar(newMode["on:begin"], match, resp);
        if (resp.isMatchIgnored) return doIgnore(lexeme);
      }

      if (newMode.skip) {
        modeBuffer += lexeme;
      } else {
        if (newMode.excludeBegin) {
          modeBuffer += lexeme;
        }
        processBuffer();
        if (!newMode.returnBegin && !newMode.excludeBegin) {
          modeBuffer = lexeme;
        }
      }
      startNewMode(newMode, match);
      return newMode.returnBegin ? 0 : lexeme.length;
    }

    /**
     * Handle the potential end of mode
     *
     * @param {RegExpMatchArray} match - the current match
     */
    function doEndMatch(match) {
      const lexeme = match[0];
      const matchPlusRemainder = codeToHighlight.substring(match.index);

      const endMode = endOfMode(top, match, matchPlusRemainder);
      if (!endMode) { return NO_MATCH; }

      const origin = top;
      if (top.endScope && top.endScope._wrap) {
        processBuffer();
        emitKeyword(lexeme, top.endScope._wrap);
      } else if (top.endScope && top.endScope._multi) {
        processBuffer();
        emitMultiClass(top.endScope, match);
      } else if (origin.skip) {
        modeBuffer += lexeme;
      } else {
        if (!(origin.returnEnd || origin.excludeEnd)) {
          modeBuffer += lexeme;
        }
        processBuffer();
        if (origin.excludeEnd) {
          modeBuffer = lexeme;
        }
      }
      do {
        if (top.scope) {
          emitter.closeNode();
        }
        if (!top.skip && !top.subLanguage) {
          relevance += top.relevance;
        }
        top = top.parent;
      } while (top !== endMode.parent);
      if (endMode.starts) {
        startNewMode(endMode.starts, match);
      }
      return origin.returnEnd ? 0 : lexeme.length;
    }

    // Opens the scopes of the modes a continuation starts in, named as
    // startNewMode named them when the modes began.
    function processContinuations() {
      const list = [];
      for (let current = top; current !== language; current = current.parent) {
        if (current.scope && typeof current.scope === "string") {
          list.unshift(language.classNameAliases[current.scope] || current.scope);
        }
      }
      list.forEach(item => emitter.openNode(item));
    }

    /** @type {{type?: MatchType, index?: number, rule?: Mode}}} */
    let lastMatch = {};

    // Whether a grammar's callback read the text itself, which it may do
    // past where any pattern read (a tag looking for its closing tag).
    let readAhead = false;

    function callGrammar(callback, match, resp) {
      const input = match.input;
      Object.defineProperty(match, "input", {
        configurable: true,
        enumerable: true,
        get() {
          readAhead = true;
          return input;
        }
      });
      try {
        callback(match, resp);
      } finally {
        Object.defineProperty(match, "input", { configurable: true, enumerable: true, writable: true, value: input });
      }
    }

    /**
     *  Process an individual match
     *
     * @param {string} textBeforeMatch - text preceding the match (since the last match)
     * @param {EnhancedMatch} [match] - the match itself
     */
    function processLexeme(textBeforeMatch, match) {
      const lexeme = match && match[0];

      // add non-matched text to the current mode buffer
      modeBuffer += textBeforeMatch;

      if (lexeme == null) {
        processBuffer();
        return 0;
      }

      // we've found a 0 width match and we're stuck, so we need to advance
      // this happens when we have badly behaved rules that have optional matchers to the degree that
      // sometimes they can end up matching nothing at all
      // Ref: https://github.com/highlightjs/highlight.js/issues/2140
      if (lastMatch.type === "begin" && match.type === "end" && lastMatch.index === match.index && lexeme === "") {
        // spit the "skipped" character that our regex choked on back into the output sequence
        modeBuffer += codeToHighlight.slice(match.index, match.index + 1);
        if (!SAFE_MODE) {
          /** @type {AnnotatedError} */
          const err = new Error(`0 width match regex (${languageName})`);
          err.languageName = languageName;
          err.badRule = lastMatch.rule;
          throw err;
        }
        return 1;
      }
      lastMatch = match;

      if (match.type === "begin") {
        return doBeginMatch(match);
      } else if (match.type === "illegal" && !ignoreIllegals) {
        // illegal match, we do not continue processing
        /** @type {AnnotatedError} */
        const err = new Error('Illegal lexeme "' + lexeme + '" for mode "' + (top.scope || '<unnamed>') + '"');
        err.mode = top;
        throw err;
      } else if (match.type === "end") {
        const processed = doEndMatch(match);
        if (processed !== NO_MATCH) {
          return processed;
        }
      }

      // edge case for when illegal matches $ (end of line) which is technically
      // a 0 width match but not a begin/end match so it's not caught by the
      // first handler (when ignoreIllegals is true)
      if (match.type === "illegal" && lexeme === "") {
        // advance so we aren't stuck in an infinite loop
        modeBuffer += "\n";
        return 1;
      }

      // infinite loops are BAD, this is a last ditch catch all. if we have a
      // decent number of iterations yet our index (cursor position in our
      // parsing) still 3x behind our index then something is very wrong
      // so we bail
      if (iterations > 100000 && iterations > match.index * 3) {
        const err = new Error('potential infinite loop, way more iterations than matches');
        throw err;
      }

      /*
      Why might be find ourselves here?  An potential end match that was
      triggered but could not be completed.  IE, `doEndMatch` returned NO_MATCH.
      (this could be because a callback requests the match be ignored, etc)

      This causes no real harm other than stopping a few times too many.
      */

      modeBuffer += lexeme;
      return lexeme.length;
    }

    const language = getLanguage(languageName);
    if (!language) {
      error(LANGUAGE_NOT_FOUND.replace("{}", languageName));
      throw new Error('Unknown language: "' + languageName + '"');
    }

    const md = compileLanguage(language);
    let result = '';
    // A resumed call goes on from a state an earlier call stopped in (at
    // resumption.at, the text from resumption.emitStart on not yet given
    // out), and stops once it has read past resumption.stopAt.
    const resumed = resumption && resumption.state;
    if (resumed) restoreModeData(resumed);
    /** @type {CompiledMode} */
    let top = resumed ? resumed.top : (continuation || md);
    /** @type Record<string,CompiledMode> */
    const continuations = resumed ? Object.assign({}, resumed.continuations) : {}; // keep continuations for sub-languages
    const emitter = new options.__emitter(options);
    processContinuations();
    let modeBuffer = resumption ? codeToHighlight.substring(resumption.emitStart, resumption.at) : '';
    let relevance = 0;
    let index = resumption ? resumption.at : 0;
    let iterations = resumption ? resumption.iterations : 0;
    let resumeScanAtSamePosition = false;
    const stopAt = resumption && resumption.stopAt < codeToHighlight.length ? resumption.stopAt : Infinity;
    let stop = null;
    if (resumed && resumed.lastMatchBegan) lastMatch = { type: "begin", index };

    try {
      if (!language.__emitTokens) {
        top.matcher.considerAll();

        for (;;) {
          iterations++;
          if (resumeScanAtSamePosition) {
            // only regexes not matched previously will now be
            // considered for a potential match
            resumeScanAtSamePosition = false;
          } else {
            top.matcher.considerAll();
          }
          top.matcher.lastIndex = index;

          const match = top.matcher.exec(codeToHighlight);
          // console.log("match", match[0], match.rule && match.rule.begin)

          if (!match) break;

          const beforeMatch = codeToHighlight.substring(index, match.index);
          const processedCount = processLexeme(beforeMatch, match);
          index = match.index + processedCount;
          if (index >= stopAt && !resumeScanAtSamePosition) {
            // Stops only where what it has not given out yet is the text
            // just before where it goes on.
            const emitStart = index - modeBuffer.length;
            if (index <= codeToHighlight.length && codeToHighlight.substring(emitStart, index) === modeBuffer) {
              stop = {
                at: index,
                emitStart,
                iterations,
                state: stateOf(languageName, top, continuations, lastMatch.type === "begin" && lastMatch.index === index)
              };
              break;
            }
          }
        }
        if (!stop) processLexeme(codeToHighlight.substring(index));
      } else {
        language.__emitTokens(codeToHighlight, emitter);
      }

      emitter.finalize();
      result = emitter.toHTML();

      return {
        language: languageName,
        value: result,
        relevance,
        illegal: false,
        _emitter: emitter,
        _top: top,
        _stop: stop,
        _readAhead: readAhead
      };
    } catch (err) {
      if (err.message && err.message.includes('Illegal')) {
        return {
          language: languageName,
          value: escape(codeToHighlight),
          illegal: true,
          relevance: 0,
          _illegalBy: {
            message: err.message,
            index,
            context: codeToHighlight.slice(index - 100, index + 100),
            mode: err.mode,
            resultSoFar: result
          },
          _emitter: emitter
        };
      } else if (SAFE_MODE) {
        return {
          language: languageName,
          value: escape(codeToHighlight),
          illegal: false,
          relevance: 0,
          errorRaised: err,
          _emitter: emitter,
          _top: top
        };
      } else {
        throw err;
      }
    }
  }

  // What a call that stopped part-way needs to go on exactly as one call
  // over the whole text would: the modes it is in, the modes each embedded
  // language was left in, whether the last match began a mode where it
  // stopped, and the data the grammars' callbacks keep on those modes (such
  // as the word that ends a here-document), which every call shares. Two
  // states with the same `key` go on alike from the same place.
  //
  // A key names each mode by its number in its language's tree, so that
  // the state can be made again from its key alone, in another context that
  // has the same grammars (hljs.resumableState). A state whose modes or
  // data a key cannot name that way (none of the bundled grammars makes
  // one) has a key of this context only, starting "local:".

  // Each language's compiled modes, numbered in one fixed walk of its tree
  // (a mode, what it contains in order, then the mode it starts): the same
  // numbers in every context, whatever else it compiled before.
  const modeTables = new WeakMap();

  function modeTable(root) {
    let table = modeTables.get(root);
    if (table) return table;
    table = { numbers: new Map(), modes: [] };
    const pending = [root];
    while (pending.length) {
      const mode = pending.pop();
      if (!mode || typeof mode !== "object" || table.numbers.has(mode)) continue;
      table.numbers.set(mode, table.modes.length);
      table.modes.push(mode);
      if (mode.starts) pending.push(mode.starts);
      const contains = mode.contains || [];
      for (let i = contains.length - 1; i >= 0; i--) pending.push(contains[i]);
    }
    modeTables.set(root, table);
    return table;
  }

  // The modes of this context in the order it met them, for local keys.
  const localNumbers = new WeakMap();
  let localCount = 0;

  function localNumber(mode) {
    let number = localNumbers.get(mode);
    if (number === undefined) {
      number = localCount++;
      localNumbers.set(mode, number);
    }
    return number;
  }

  // The object whose own `data` a mode reads, or null.
  function dataOwner(mode) {
    for (let owner = mode; owner; owner = Object.getPrototypeOf(owner)) {
      if (Object.prototype.hasOwnProperty.call(owner, "data")) return owner.data === undefined ? null : owner;
    }
    return null;
  }

  function keptInAKey(value) {
    return value === undefined || value === null || typeof value === "string" || typeof value === "number"
      || typeof value === "boolean";
  }

  // A chain of modes from the innermost out, each as [its number, and when
  // it has data, how far up its prototypes the data is and a copy of it];
  // the data of each of its modes is added to `data`. `local` is set when a
  // part cannot be named for another context.
  function describeChain(top, data, local) {
    let root = top;
    while (Object.prototype.hasOwnProperty.call(root, "parent")) root = root.parent;
    const table = modeTable(root);
    const parts = [];
    for (let mode = top; mode; mode = mode.parent) {
      const begun = Object.prototype.hasOwnProperty.call(mode, "parent");
      const compiled = begun ? Object.getPrototypeOf(mode) : mode;
      const number = table.numbers.get(compiled);
      if (number === undefined) local.set = true;
      const part = [number === undefined ? -1 : number];
      local.parts.push(String(localNumber(compiled)));
      const owner = dataOwner(mode);
      if (owner) {
        const copy = Object.assign({}, owner.data);
        data.push([owner, copy]);
        let depth = 0;
        for (let at = mode; at !== owner; at = Object.getPrototypeOf(at)) depth++;
        if (depth > (begun ? 1 : 0) || !Object.values(copy).every(keptInAKey)) local.set = true;
        part.push(depth, copy);
        local.parts.push(JSON.stringify(copy));
      }
      parts.push(part);
    }
    return parts;
  }

  function stateOf(languageName, top, continuations, lastMatchBegan) {
    const data = [];
    const local = { set: false, parts: [] };
    const topParts = describeChain(top, data, local);
    const names = Object.keys(continuations).sort();
    const subs = names.map(name => [name, describeChain(continuations[name], data, local)]);
    const key = local.set
      ? "local:" + names.join(",") + ":" + local.parts.join(">") + (lastMatchBegan ? "|began" : "")
      : JSON.stringify([languageName, topParts, subs, lastMatchBegan ? 1 : 0]);
    return { key, top, continuations: Object.assign({}, continuations), data, lastMatchBegan };
  }

  function restoreModeData(state) {
    for (const [owner, copy] of state.data) owner.data = Object.assign({}, copy);
  }

  // The state a key names, made again in this context (its languages
  // compiled as needed); null for a local key or one this context's
  // grammars cannot make.
  hljs.resumableState = function(key) {
    if (typeof key !== "string" || key.startsWith("local:")) return null;
    let described;
    try {
      described = JSON.parse(key);
    } catch (err) {
      return null;
    }
    if (!Array.isArray(described) || described.length !== 4) return null;
    const [languageName, topParts, subs, began] = described;
    const data = [];
    const chain = (name, parts) => {
      const found = typeof name === "string" ? getLanguage(name) : undefined;
      if (!found || !Array.isArray(parts) || !parts.length) return null;
      const root = compileLanguage(found);
      const table = modeTable(root);
      let top = null;
      for (let i = parts.length - 1; i >= 0; i--) {
        const [number, depth, copy] = parts[i];
        const mode = table.modes[number];
        if (!mode) return null;
        if (i === parts.length - 1) {
          if (mode !== root) return null;
          top = root;
        } else {
          top = Object.create(mode, { parent: { value: top } });
        }
        if (depth !== undefined) {
          let owner = top;
          for (let up = 0; up < depth && owner; up++) owner = Object.getPrototypeOf(owner);
          if (!owner || typeof copy !== "object" || copy === null) return null;
          data.push([owner, Object.assign({}, copy)]);
        }
      }
      return top;
    };
    const top = chain(languageName, topParts);
    if (!top || !Array.isArray(subs)) return null;
    const continuations = {};
    for (const sub of subs) {
      if (!Array.isArray(sub) || sub.length !== 2) return null;
      const continued = chain(sub[0], sub[1]);
      if (!continued) return null;
      continuations[sub[0]] = continued;
    }
    return { key, top, continuations, data, lastMatchBegan: began === 1 };
  };

  // Colours `code` as `languageName` from a state an earlier call stopped in
  // (none: from the start), stopping once past `resumption.stopAt`.
  hljs.highlightResumable = function(languageName, code, resumption) {
    return _highlight(languageName, code, true, undefined, resumption);
  };

