/*
 * Reads and writes the programs' settings in the ini file. Rows is the table that Load and Save
 * share: Load turns stored text into values keyed by control name and gathers problems, and Save
 * turns them back and writes them together. Single settings have their own readers, built on
 * texto, marcado and decifrado, while most single writes go through grava, which tells the user of
 * a failure and returns false. Load and Save also keep Pellaro's start at logon in step with its
 * flag.
 */
#include "common/ConfigSettings.h"

#include "common/ProcessTools.h"
#include "common/RegTools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/signature/Signature.h"

#include <QApplication>
#include <QDate>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ConfigSettings {

namespace {

// Defaults the table shares with the readers below.
const QString kHostPadrao = QStringLiteral("127.0.0.1");
// Both are in minutes, and also stand in for stored text that is not a number.
constexpr int kPrimeiraVerificacao = 3;
constexpr int kProximaVerificacao = 60;

// The port of the installation's own server; the usual one for an installation that has not
// recorded it.
QString portaPadrao()
{
    const int porta = GetInstallationPort();
    return porta > 0 ? QString::number(porta) : QStringLiteral("3306");
}

QString texto(const char *secao, const char *chave, const QString &padrao = {})
{
    return ReadIni(QLatin1String(secao), QLatin1String(chave), padrao);
}

// A flag as every reader but the dialog takes it: any value other than "0" is set.
bool marcado(const char *secao, const char *chave, const char *padrao = "0")
{
    // The comparison is on text: the "-1" that GravaMostraAtualizacao writes is set, and so is
    // "00", which loadRow reads as the number 0 and so as clear.
    return texto(secao, chave, QLatin1String(padrao)) != QLatin1String("0");
}

QString decifrado(const char *secao, const char *chave, const QString &padrao = {})
{
    // The default is enciphered first so that one DeCript serves both a stored value and a missing
    // key. A TecError from it goes to the caller, unlike in loadRow.
    return DeCript(texto(secao, chave, EnCript(padrao, kChaveConfig)), kChaveConfig);
}

// A program's own write: a file that cannot take it is told to the user, not thrown.
template <typename Escrita> bool semFalha(Escrita escrita)
{
    // Only TecError is turned into a message and false; other exceptions pass through.
    try {
        escrita();
        return true;
    } catch (const TecError &e) {
        AvisaConfiguracao(e.message(), true);
        return false;
    }
}

bool grava(const char *secao, const QString &chave, const QString &valor)
{
    return semFalha([&] { GravaIni(QLatin1String(secao), chave, valor); });
}

} // namespace

// Built anew at each call, because the login and port defaults come from the installation. A
// flag's default is in its stored form, before inversion: OpenPellaro's "1" loads as an unchecked
// box.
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
        row("DATABASE", "Host", Kind::Text, "EditDBHost", kHostPadrao),
        row("DATABASE", "Port", Kind::Text, "EditDBPort", portaPadrao()),
        row("DATABASE", "Base", Kind::Cipher, "EditDBBase", kBaseInstalacao),
        row("DATABASE", "User", Kind::Cipher, "EditDBUser", login.user),
        row("DATABASE", "Pass", Kind::Cipher, "EditDBPass", login.password),
        row("UPDATE", "LocalFirst", Kind::Flag, "CheckLocalFirst", off),
        row("GERAL", "ShowUpdate", Kind::Flag, "CheckBoxShowUpdateForm", off),
        row("GERAL", "FirstUpdateCheck", Kind::Text, "EditFirstUpdateCheck",
            QString::number(kPrimeiraVerificacao)),
        row("GERAL", "NextUpdateCheck", Kind::Text, "EditNextUpdateCheck",
            QString::number(kProximaVerificacao)),
        row("UPDATE", "LocalHosts", Kind::Text, "Edit11", none),
        row("ATUALIZACAO", "ConfirmarVelmora", Kind::Flag, "CheckBoxConfirmarVelmora", off),
        row("ATUALIZACAO", "ConfirmarCorvane", Kind::Flag, "CheckBoxConfirmarCorvane", off),
        row("ATUALIZACAO", "ConfirmarDravik", Kind::Flag, "CheckBoxConfirmarDravik", off),
        row("ATUALIZACAO", "ConfirmarPellaro", Kind::Flag, "CheckBoxConfirmarPellaro", off),
    };
}

// The result points into the caller's vector, so it is valid only while that vector lives
// unchanged. Null means no row has that control.
const Row *FindRow(const std::vector<Row> &rows, const QString &control)
{
    for (const Row &r : rows)
        if (r.control == control)
            return &r;
    return nullptr;
}

namespace {

// This row is told apart by its key alone, so no other row may use the same key in another
// section.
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
        // An empty entry counts as missing and is not deciphered, so it gives the default without
        // a problem being reported.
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
    // A blank flag counts as missing. Other numbers than 0 are on, so "-1" and "2" both load as
    // "1".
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
    // Comparing with inverted flips the flag only for inverted rows: a stored "1" for OpenPellaro
    // gives true != true, so the box gets "0".
    return flagText((number != 0) != r.inverted);
}

} // namespace

void RegistraPellaro()
{
    // The path is quoted so that spaces in it do not split the command.
    DoAppToRun(GetPellaroAppName(), QLatin1Char('"') + GetPellaroApp() + QLatin1Char('"'));
}

Loaded Load()
{
    Loaded out;
    IniFile ini(GetIniFilename());
    // A problem with the file is only noted; loading goes on and fills the values it can.
    if (const QString problem = ini.check(); !problem.isEmpty())
        out.problems << problem;
    for (const Row &r : Rows()) {
        // This flag has a third state, "99", which loadRow would flatten to on without registering
        // anything.
        if (!isLoadPellaro(r)) {
            out.values[r.control] = loadRow(ini, r, out.problems);
            continue;
        }
        QString stored = ini.readString(r.section, r.key, r.defaultValue);
        if (stored == QLatin1String("99")) {
            // Never decided counts as yes: register now and remember the choice.
            stored = QStringLiteral("1");
            // Registering comes before writing: if it throws, the file keeps "99" and the next
            // Load tries again, while the box still shows the choice as on.
            try {
                RegistraPellaro();
                ini.writeString(r.section, r.key, stored);
            } catch (const TecError &e) {
                out.problems << e.message();
            }
        }
        // Only an exact "1" is on here, so "-1" is off, unlike the other flags. PellaroNoLogon
        // follows the same rule.
        out.values[r.control] = flagText(stored == QLatin1String("1"));
    }
    return out;
}

// Loading and saving back writes a complete set of rows: present values are kept and missing ones
// get their defaults. A value that could not be deciphered is replaced by its default, and its
// problem is among those returned.
QStringList CriaPadrao()
{
    const Loaded loaded = Load();
    return loaded.problems + Save(loaded.values);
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
            // Undoes the inversion made by loadRow: an unchecked OpenPellaro box, "0", gives false
            // != true and is stored as "1".
            stored = flagText((value == QLatin1String("1")) != r.inverted);
            break;
        }
        if (isLoadPellaro(r))
            loadPellaro = stored == QLatin1String("1");
        entries.push_back({r.section, r.key, stored});
    }
    // The entries are gathered first and written in one call. If that call throws, the logon
    // registration below is left as it was.
    IniFile(GetIniFilename()).writeStrings(entries);

    QStringList problems;
    // The settings are already written here, so a failed registration is returned as a problem and
    // does not undo them.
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
    // A problem goes to stderr even when a box is shown as well; plain information goes there only
    // when no box can be.
    if (problem)
        std::fprintf(stderr, "%s\n", qPrintable(text));
    // Without windows a message box cannot be shown, unless a test answers it.
    Dialogs::Hook hook = Dialogs::setHook({});
    // The hook can be looked at only by swapping it out. It is tested before the move that puts it
    // back, since a moved-from function has no dependable state.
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
    if (!problem)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

bool UsaServidorLocal()
{
    return marcado("DATABASE", "OpenPellaro", "1");
}

QString HostBanco()
{
    return texto("DATABASE", "Host", kHostPadrao);
}

int PortaBanco()
{
    const QString porta = texto("DATABASE", "Port", portaPadrao());
    bool ok = false;
    const int numero = porta.trimmed().toInt(&ok);
    // An unusable port stops the caller with an error naming the stored text, while PortaDoTexto
    // gives 0 for the same case.
    if (!ok || numero <= 0 || numero > 65535)
        throw TecError(QStringLiteral("A porta do banco de dados (\"%1\") não é um número válido.")
                           .arg(porta));
    return numero;
}

QString BaseBanco()
{
    return decifrado("DATABASE", "Base", kBaseInstalacao);
}

QString UsuarioBanco()
{
    return decifrado("DATABASE", "User", GetInstallationLogin().user);
}

QString SenhaBanco()
{
    return decifrado("DATABASE", "Pass", GetInstallationLogin().password);
}

bool GravaLoginBanco(const QString &usuario, const QString &senha)
{
    // The password is not written when the user name fails. When only the password fails, the new
    // name is already stored, and the result is still false.
    return grava("DATABASE", QStringLiteral("User"), EnCript(usuario, kChaveConfig)) &&
           grava("DATABASE", QStringLiteral("Pass"), EnCript(senha, kChaveConfig));
}

QString CodigoCliente()
{
    const QString codigo = texto("GERAL", "CodigoCliente").trimmed();
    // A blank code counts as missing, so callers do not get an empty string from the file.
    return codigo.isEmpty() ? kClienteSemCodigo : codigo;
}

bool PellaroNoLogon()
{
    const QString load = texto("GERAL", "LoadPellaro", QStringLiteral("99"));
    // The undecided "99" counts as yes, as in Load, but this only reads: nothing is registered or
    // stored.
    return load == QLatin1String("99") || load == QLatin1String("1");
}

bool MostraAtualizacao()
{
    return marcado("GERAL", "ShowUpdate");
}

bool GravaMostraAtualizacao(bool mostra)
{
    // Both "-1" and the "1" that Save writes read back as set, since marcado tests only for "0".
    return grava("GERAL", QStringLiteral("ShowUpdate"),
                 mostra ? QStringLiteral("-1") : QStringLiteral("0"));
}

// Gives 0 for zero or negative minutes, and the default for text that is not a number or is too
// large for 64 bits. With a default of 60, "abc" gives 60, "-5" gives 0 and "99999" gives 35791.
int MinutosDeVerificacao(const QString &texto, int padrao)
{
    // The longest interval a timer holds.
    constexpr qlonglong maximo = std::numeric_limits<int>::max() / 60000;
    bool ok = false;
    const qlonglong minutos = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return padrao;
    if (minutos <= 0)
        return 0;
    // The limit is applied while the number is still 64 bits wide, so the narrowing cannot
    // overflow.
    return int(std::min(minutos, maximo));
}

int PrimeiraVerificacao()
{
    return MinutosDeVerificacao(
        texto("GERAL", "FirstUpdateCheck", QString::number(kPrimeiraVerificacao)),
        kPrimeiraVerificacao);
}

int ProximaVerificacao()
{
    return MinutosDeVerificacao(
        texto("GERAL", "NextUpdateCheck", QString::number(kProximaVerificacao)),
        kProximaVerificacao);
}

QString Ano()
{
    return texto("GERAL", "Ano", QStringLiteral("0"));
}

bool GravaAno(const QString &ano)
{
    return grava("GERAL", QStringLiteral("Ano"), ano);
}

bool AtualizacaoLocalPrimeiro()
{
    // Only "1" turns this on; marcado would also accept other values.
    return texto("UPDATE", "LocalFirst", QStringLiteral("0")) == QLatin1String("1");
}

QString PastaAtualizacaoLocal()
{
    return texto("UPDATE", "LocalHosts").trimmed();
}

QString UltimaAtualizacao()
{
    return texto("UPDATE", "LastUpdate");
}

bool GravaUltimaAtualizacao(const QDate &dia)
{
    // An invalid date formats as empty text, so it would store an empty last update.
    return grava("UPDATE", QStringLiteral("LastUpdate"),
                 dia.toString(QStringLiteral("dd/MM/yyyy")));
}

bool UsaProxy()
{
    return marcado("PROXY", "UseProxy");
}

QString ProxyHost()
{
    return texto("PROXY", "Host");
}

int ProxyPorta()
{
    return PortaDoTexto(texto("PROXY", "Port"));
}

bool ProxyComLogin()
{
    return marcado("PROXY", "UseLogin");
}

QString ProxyUsuario()
{
    return texto("PROXY", "User");
}

QString ProxySenha()
{
    return decifrado("PROXY", "Pass");
}

// The result 0 stands for no usable port: "70000", "-1" and "abc" all give it, as does "0" itself,
// while " 8080 " gives 8080.
int PortaDoTexto(const QString &texto)
{
    bool ok = false;
    const int porta = texto.trimmed().toInt(&ok);
    return ok && porta >= 0 && porta <= 65535 ? porta : 0;
}

bool ConfirmaTroca(const QString &programa)
{
    // The key is put together from the program's name, so "Dravik" reads ConfirmarDravik, the key
    // Save writes for that box. A name without a row reads as "0" unless the file has such a key.
    return ReadIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("Confirmar") + programa,
                   QStringLiteral("0")) != QLatin1String("0");
}

QString SenhaArquivo()
{
    return decifrado("ATUALIZACAO", "SenhaArquivo");
}

void GravaSenhaArquivo(const QString &senha)
{
    // Calls GravaIni directly rather than grava, so a failed write reaches the caller as a
    // TecError and no message is shown here.
    GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("SenhaArquivo"),
             EnCript(senha, kChaveConfig));
}

QByteArray ChavePublicaEditor()
{
    // The key is kept as hexadecimal text, two characters a byte, and the expected length is
    // passed for FromHex to decode against.
    return Signature::FromHex(texto("ATUALIZACAO", "ChavePublica"), Signature::kPublicKeyBytes);
}

bool ChavePublicaGravada()
{
    // Tells only whether some text is stored, not whether it decodes to a key.
    return !texto("ATUALIZACAO", "ChavePublica").trimmed().isEmpty();
}

void GravaChavePublicaEditor(const QByteArray &chave)
{
    // Written as the hexadecimal text that ChavePublicaEditor reads. As with the file password, a
    // failure is thrown to the caller.
    GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("ChavePublica"),
             QString::fromLatin1(chave.toHex()));
}

QString HostAtualizacao()
{
    return texto("INTERNET", "HostAtualizacao").trimmed();
}

QString HostSistemas()
{
    return texto("INTERNET", "HostSistemas").trimmed();
}

QString CanalAtualizacao()
{
    return texto("INTERNET", "Local", QStringLiteral("0"));
}

QString EmailSuporte()
{
    return texto("GERAL", "EmailSuporte").trimmed();
}

QString EmailConsultoria()
{
    return texto("GERAL", "EmailConsultoria").trimmed();
}

QStringList Telefones()
{
    QStringList legendas;
    for (const QString &legenda : texto("GERAL", "Telefones").split(QLatin1Char(';'))) {
        // Blank parts are dropped, so "a; ;b;" gives two captions, and an empty setting gives an
        // empty list rather than one empty caption.
        if (!legenda.trimmed().isEmpty())
            legendas << legenda.trimmed();
    }
    return legendas;
}

bool GravaPesquisaIndice(const QString &posicao, int opcao, const QString &descricao)
{
    // The writes stop at the first failure, so false can leave a new position beside an old
    // description.
    return grava("INDICE", QStringLiteral("LastPosicao"), posicao) &&
           grava("INDICE", QStringLiteral("LastOpcao"), QString::number(opcao)) &&
           grava("INDICE", QStringLiteral("LastDescricao"), descricao);
}

QString EstadoRICMS()
{
    return texto("RICMS", "Estado");
}

bool GravaEstadoRICMS(const QString &estado)
{
    return grava("RICMS", QStringLiteral("Estado"), estado);
}

namespace {

// The programs record themselves as "Dravik.exe"; the update site may name them without it.
QString chaveVersao(const QString &arquivo)
{
    // Reading and writing a version both build the key here; a change to one side alone would lose
    // the recorded versions.
    return LinuxFileName(arquivo) + QStringLiteral(".exe");
}

} // namespace

QString VersaoPrograma(const QString &arquivo)
{
    return ReadIni(QStringLiteral("VERSOES"), chaveVersao(arquivo), QString());
}

bool GravaVersaoPrograma(const QString &arquivo, const QString &versao)
{
    return grava("VERSOES", chaveVersao(arquivo), versao);
}

std::optional<QString> VersaoTabela(const QString &tabela)
{
    // No version text holds this character: it tells a missing key from an empty one.
    const QString nenhuma(QChar(1));
    const QString versao = ReadIni(QStringLiteral("TABLEVERSIONS"), tabela, nenhuma);
    // An empty version is returned as a value, so callers must tell it from nullopt, which means
    // the table has no entry.
    if (versao == nenhuma)
        return std::nullopt;
    return versao;
}

bool GravaVersaoTabela(const QString &tabela, const QString &versao)
{
    return grava("TABLEVERSIONS", tabela, versao);
}

QStringList VersoesTabelas()
{
    QStringList versoes;
    for (const IniFile::Entry &e :
         IniFile(GetIniFilename()).entries(QStringLiteral("TABLEVERSIONS")))
        versoes << e.key + QLatin1Char('=') + e.value;
    return versoes;
}

bool ApagaVersoesTabelas()
{
    return semFalha([] { DeleteSecao(QStringLiteral("TABLEVERSIONS")); });
}

QString SenhaRecusada(const QString &arquivo)
{
    return ReadIni(QStringLiteral("ARQUIVOSRECUSADOS"), arquivo, QString());
}

bool GravaSenhaRecusada(const QString &arquivo, const QString &marca)
{
    return grava("ARQUIVOSRECUSADOS", arquivo, marca);
}

int TipoEmail()
{
    bool ok = false;
    const int tipo = texto("CORVANE", "Email", QStringLiteral("1")).trimmed().toInt(&ok);
    // The default serves both a missing key and text that is not a number. The range is not
    // checked, so callers can get other numbers, negative ones included.
    return ok ? tipo : 1;
}

bool GravaOpcoes(int exibe, int tipoEmail)
{
    // The mail type is written only after the display option succeeds.
    return grava("CORVANE", QStringLiteral("Exibe"), QString::number(exibe)) &&
           grava("CORVANE", QStringLiteral("Email"), QString::number(tipoEmail));
}

int Exibe()
{
    bool ok = false;
    const int exibe = texto("CORVANE", "Exibe", QStringLiteral("2")).trimmed().toInt(&ok);
    // As in TipoEmail, text that is not a number gives the default, here 2, and the range is left
    // to the caller.
    return ok ? exibe : 2;
}

QString MoedaDoDia()
{
    return texto("MOEDA", "Default", QStringLiteral("220"));
}

bool GravaMoedaDoDia(const QString &codigo)
{
    return grava("MOEDA", QStringLiteral("Default"), codigo);
}

QString ListaMoedas()
{
    return texto("MOEDA", "Resumo");
}

bool GravaListaMoedas(const QString &texto)
{
    // Here texto is the parameter, which hides the reading function of that name inside this body.
    return grava("MOEDA", QStringLiteral("Resumo"), texto);
}

} // namespace ConfigSettings
