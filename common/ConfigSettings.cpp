#include "common/ConfigSettings.h"

#include "common/RegTools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QApplication>

#include <cstdio>

namespace ConfigSettings {

std::vector<Row> Rows()
{
    const InstallationLogin login = GetInstallationLogin();
    const auto row = [](const char *section, const char *key, Kind kind, const char *control,
                        const QString &defaultValue, bool inverted = false) {
        return Row{QLatin1String(section), QLatin1String(key), kind,
                   QLatin1String(control), defaultValue,       inverted};
    };
    const QString none;
    const QString off = QStringLiteral("0");
    return {
        row("PROXY", "UseProxy", Kind::Flag, "CheckBoxUseProxy", off),
        row("PROXY", "Host", Kind::Text, "EditProxyHost", none),
        row("PROXY", "Port", Kind::Text, "EditProxyPort", none),
        row("PROXY", "UseLogin", Kind::Flag, "CheckBoxUseProxyLogin", off),
        row("PROXY", "User", Kind::Text, "EditProxyUser", none),
        row("PROXY", "Pass", Kind::Cipher, "EditProxyPass", none),
        row("PROXY", "AutoConfig", Kind::Flag, "CheckBoxAutoConfig", off),
        row("DATABASE", "OpenPellaro", Kind::Flag, "CheckBoxUseRemoteBase", QStringLiteral("1"),
            true),
        row("GERAL", "LoadPellaro", Kind::Flag, "CheckBoxLoadPellaro", QStringLiteral("99")),
        row("DATABASE", "Host", Kind::Text, "EditDBHost", QStringLiteral("127.0.0.1")),
        row("DATABASE", "Port", Kind::Text, "EditDBPort", QStringLiteral("3306")),
        row("DATABASE", "Base", Kind::Cipher, "EditDBBase", QStringLiteral("TEC")),
        row("DATABASE", "User", Kind::Cipher, "EditDBUser", login.user),
        row("DATABASE", "Pass", Kind::Cipher, "EditDBPass", login.password),
        row("UPDATE", "LocalFirst", Kind::Flag, "CheckLocalFirst", off),
        row("GERAL", "ShowUpdate", Kind::Flag, "CheckBoxShowUpdateForm", off),
        row("GERAL", "FirstUpdateCheck", Kind::Text, "EditFirstUpdateCheck", QStringLiteral("3")),
        row("GERAL", "NextUpdateCheck", Kind::Text, "EditNextUpdateCheck", QStringLiteral("60")),
        row("UPDATE", "LocalHosts", Kind::Text, "Edit11", none),
        row("ATUALIZACAO", "ConfirmarVelmora", Kind::Flag, "CheckBoxConfirmarVelmora", off),
        row("ATUALIZACAO", "ConfirmarCorvane", Kind::Flag, "CheckBoxConfirmarCorvane", off),
        row("ATUALIZACAO", "ConfirmarDravik", Kind::Flag, "CheckBoxConfirmarDravik", off),
        row("ATUALIZACAO", "ConfirmarPellaro", Kind::Flag, "CheckBoxConfirmarPellaro", off),
    };
}

const Row *FindRow(const std::vector<Row> &rows, const QString &control)
{
    for (const Row &r : rows)
        if (r.control == control)
            return &r;
    return nullptr;
}

namespace {

bool isLoadPellaro(const Row &r)
{
    return r.key == QLatin1String("LoadPellaro");
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The control's value of one row, or the default with a problem for the user.
QString loadRow(const IniFile &ini, const Row &r, QStringList &problems)
{
    switch (r.kind) {
    case Kind::Text:
        return ini.readString(r.section, r.key, r.defaultValue);
    case Kind::Cipher: {
        const QString stored = ini.readString(r.section, r.key, QString());
        if (stored.isEmpty())
            return r.defaultValue;
        try {
            return DeCript(stored, kChaveConfig);
        } catch (const TecError &) {
            problems << QStringLiteral(
                            "O valor de %1/%2 não pôde ser decifrado; foi usado o padrão.")
                            .arg(r.section, r.key);
            return r.defaultValue;
        }
    }
    case Kind::Flag:
        break;
    }
    QString stored = ini.readString(r.section, r.key, QString()).trimmed();
    if (stored.isEmpty())
        stored = r.defaultValue;
    bool isNumber = false;
    int number = stored.toInt(&isNumber);
    if (!isNumber) {
        problems << QStringLiteral(
                        "O valor \"%3\" de %1/%2 não é um número; foi usado o padrão \"%4\".")
                        .arg(r.section, r.key, stored.left(20), r.defaultValue);
        number = r.defaultValue.toInt();
    }
    return flagText((number != 0) != r.inverted);
}

} // namespace

void RegistraPellaro()
{
    DoAppToRun(GetPellaroAppName(), QLatin1Char('"') + GetPellaroApp() + QLatin1Char('"'));
}

Loaded Load()
{
    Loaded out;
    IniFile ini(GetIniFilename());
    if (const QString problem = ini.check(); !problem.isEmpty())
        out.problems << problem;
    for (const Row &r : Rows()) {
        if (!isLoadPellaro(r)) {
            out.values[r.control] = loadRow(ini, r, out.problems);
            continue;
        }
        QString stored = ini.readString(r.section, r.key, r.defaultValue);
        if (stored == QLatin1String("99")) {
            // Never decided counts as yes: register now and remember the choice.
            stored = QStringLiteral("1");
            try {
                RegistraPellaro();
                ini.writeString(r.section, r.key, stored);
            } catch (const TecError &e) {
                out.problems << e.message();
            }
        }
        out.values[r.control] = flagText(stored == QLatin1String("1"));
    }
    return out;
}

QStringList Save(const Values &values)
{
    const std::vector<Row> rows = Rows();
    std::vector<IniFile::Entry> entries;
    bool loadPellaro = false;
    for (const Row &r : rows) {
        const QString value = values.value(r.control, r.defaultValue);
        QString stored;
        switch (r.kind) {
        case Kind::Text:
            stored = value;
            break;
        case Kind::Cipher:
            stored = EnCript(value, kChaveConfig);
            break;
        case Kind::Flag:
            stored = flagText((value == QLatin1String("1")) != r.inverted);
            break;
        }
        if (isLoadPellaro(r))
            loadPellaro = stored == QLatin1String("1");
        entries.push_back({r.section, r.key, stored});
    }
    IniFile(GetIniFilename()).writeStrings(entries);

    QStringList problems;
    try {
        if (loadPellaro)
            RegistraPellaro();
        else
            DelAppFromRun(GetPellaroAppName());
    } catch (const TecError &e) {
        problems << e.message();
    }
    return problems;
}

void Informa(const QString &text, bool problem)
{
    // Without windows a message box cannot be shown, unless a test answers it.
    Dialogs::Hook hook = Dialogs::setHook({});
    const bool answered = bool(hook);
    Dialogs::setHook(std::move(hook));
    if (answered || qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QString title = QStringLiteral("Configurações TEC");
        if (problem)
            Dialogs::warning(nullptr, title, text);
        else
            Dialogs::information(nullptr, title, text);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace ConfigSettings
