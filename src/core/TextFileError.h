#pragma once

#include "core/LocalizedError.h"
#include "core/TextFormat.h"

#include <QString>

#include <optional>

namespace morwick {

// Why a text file could not be opened, reopened or saved, with the texts the
// alert shows.
class TextFileError final : public LocalizedError {
public:
    enum class Kind { notText, tooLarge, unrepresentable, undecodable };

    // The bytes are binary, or in no encoding the reader recognises.
    static TextFileError notText(const QString& path);
    // The file is over TextFormat::maximumFileSize.
    static TextFileError tooLarge(const QString& path, qint64 size);
    // The text holds a character the format's encoding lacks.
    static TextFileError unrepresentable(const TextFormat& format);
    // The file does not decode in the encoding the user chose; `optionName`
    // is that encoding's menu name.
    static TextFileError undecodable(const QString& path, const QString& optionName);

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    std::optional<TextFormat> format() const { return m_format; }
    QString optionName() const { return m_optionName; }

    QString errorDescription() const override;
    QString recoverySuggestion() const override;

    // A byte count as the size texts show it: powers of 1,024, in KB, MB or
    // GB, with 0, 1 and 2 fraction digits at most ("64 MB", "95.4 MB").
    static QString byteCountText(qint64 bytes);

private:
    explicit TextFileError(Kind kind);

    Kind m_kind;
    QString m_path;
    qint64 m_size = 0;
    std::optional<TextFormat> m_format;
    QString m_optionName;
};

} // namespace morwick
