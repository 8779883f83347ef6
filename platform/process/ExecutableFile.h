#pragma once

#include <QString>

namespace process {

// Whether `path` is an ELF program this machine runs: an executable (or position-independent
// executable) of the same class, byte order and machine as the running program. When it is not,
// `reason` (if given) says what is wrong, for a log.
bool IsExecutableForThisMachine(const QString &path, QString *reason = nullptr);

} // namespace process
