#pragma once

#include "core/LocalizedError.h"

#include <QString>

namespace morwick {

// A failure of the file system itself while reading or writing a file (no
// such file, no permission, a folder where a file was expected), carrying the
// system's error number.
class FileError final : public LocalizedError {
public:
    // What failed: the description says "opened" or "saved".
    enum class Operation { reading, writing };

    FileError(const QString& path, int errorNumber, Operation operation = Operation::reading);

    QString path() const { return m_path; }
    int errorNumber() const { return m_errorNumber; }
    Operation operation() const { return m_operation; }

    QString errorDescription() const override;
    QString recoverySuggestion() const override;

private:
    QString m_path;
    int m_errorNumber = 0;
    Operation m_operation = Operation::reading;
};

} // namespace morwick
