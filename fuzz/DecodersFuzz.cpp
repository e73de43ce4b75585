// The decoders on arbitrary bytes. The first byte chooses an encoding, the
// rest are the file. Whatever decodes must encode again and give the same
// text back, and a guessed format must be able to save what it read.

#include "core/TextCodec.h"
#include "core/TextFileError.h"
#include "core/TextFormat.h"

#include <cstdint>
#include <cstdlib>

using namespace morwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto encoding = TextEncoding(data[0] % TextEncodingCount);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    if (const std::optional<QString> text = TextCodec::decode(bytes, encoding)) {
        const std::optional<QByteArray> encoded = TextCodec::encode(*text, encoding);
        if (!encoded)
            std::abort(); // read, but cannot be written back
        if (TextCodec::decode(*encoded, encoding) != text)
            std::abort(); // written back as another text
    }
    if (TextCodec::isValidUtf8(bytes) != TextCodec::decode(bytes, TextEncoding::utf8).has_value())
        std::abort();

    if (const std::optional<TextFormat::Decoded> decoded = TextFormat::decode(bytes)) {
        try {
            const QByteArray body = decoded->format.encodedBody(decoded->text);
            const std::optional<TextFormat::Decoded> again = TextFormat::decode(
                QByteArray(decoded->format.byteOrderMark() + body),
                TextFormat::EncodingOption{QString(), decoded->format.encoding, decoded->format.hasByteOrderMark});
            if (!again || again->text != decoded->text)
                std::abort(); // a saved file that does not read back as it was
        } catch (const TextFileError&) {
            std::abort(); // a text read from a file that its own format refuses
        }
    }
    return 0;
}
