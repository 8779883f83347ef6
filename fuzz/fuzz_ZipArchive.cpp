// Table and program archives from the update site and backups the user restores: listed,
// tested, told from a wrong password and extracted into an empty folder.
#include "FuzzSupport.h"
#include "platform/Error.h"
#include "platform/zip/ZipArchive.h"

TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString folder = fuzz::freshFolder();
    const QString archive =
        fuzz::writeFile(folder + QStringLiteral("a.zip"), fuzz::bytes(data, size));
    const QByteArray password("senha");
    constexpr qint64 limit = 1 << 20;
    try {
        (void)ZipArchive::EntryNames(archive);
    } catch (const TecError &) {
    }
    (void)ZipArchive::Test(archive, password, limit);
    (void)ZipArchive::PasswordRefused(archive, password);
    QDir().mkpath(folder + QStringLiteral("out"));
    try {
        const auto rule = [](const QString &name) {
            return ZipArchive::IsPlainEntryName(name) ? name : QString();
        };
        (void)ZipArchive::Extract(archive, password, folder + QStringLiteral("out"), rule, {},
                                  limit);
    } catch (const TecError &) {
    }
    return 0;
}
