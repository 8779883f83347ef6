// Settings files (ConfigDataBase.ini and the others) as the user's disk holds them: parsed, read
// key by key, and, when sound, changed in one key, which must keep every other value.
#include "FuzzSupport.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    (void)IniFile::parse(QString::fromUtf8(input));

    IniFile ini(fuzz::writeFile(fuzz::freshFolder() + QStringLiteral("config.ini"), input));
    const QString problem = ini.check();
    struct Value
    {
        QString section, key, value;
    };
    std::vector<Value> before;
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            before.push_back({section, key, ini.readString(section, key)});
    if (!problem.isEmpty())
        return 0;
    try {
        ini.writeString(QStringLiteral("FUZZ"), QStringLiteral("Chave"), QStringLiteral("valor"));
    } catch (const TecError &) {
        return 0;
    }
    if (ini.readString(QStringLiteral("FUZZ"), QStringLiteral("Chave")) != QLatin1String("valor"))
        __builtin_trap();
    for (const Value &v : before)
        if (v.section.compare(QLatin1String("FUZZ"), Qt::CaseInsensitive) != 0 &&
            ini.readString(v.section, v.key, QStringLiteral("<missing>")) != v.value)
            __builtin_trap();
    return 0;
}
