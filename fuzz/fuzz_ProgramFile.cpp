// A program file waiting to replace an installed one: the machine check and its version marker.
#include "FuzzSupport.h"
#include "common/VelmTools.h"
#include "platform/process/ExecutableFile.h"

TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file =
        fuzz::writeFile(fuzz::freshFolder() + QStringLiteral("Dravik"), fuzz::bytes(data, size));
    QString reason;
    (void)process::IsExecutableForThisMachine(file, &reason);
    (void)GetAppVersion(file);
    return 0;
}
