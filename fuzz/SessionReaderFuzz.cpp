// The session file reader on arbitrary text. A record that reads must write
// and read back as itself, and salvaging a file that reads whole must give
// the same record.

#include "app/SessionRecord.h"

#include <cstdint>
#include <cstdlib>

using namespace morwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<SessionRecord> record = SessionRecord::decode(json);
    const std::optional<SessionRecord> salvaged = SessionRecord::salvage(json);
    if (salvaged)
        (void)salvaged->referencedScratchIDs();
    if (!record)
        return 0;
    (void)record->referencedScratchIDs();
    if (record->version == SessionRecord::currentVersion && salvaged != record)
        std::abort(); // salvaging a sound file lost or changed something
    const std::optional<QByteArray> written = SessionRecord::encode(*record);
    if (!written || SessionRecord::decode(*written) != record)
        std::abort(); // what was read does not write back as itself
    return 0;
}
