#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QDate;

// The keys of ConfigDataBase.ini that the settings dialog edits, with their defaults, read and
// written without any window. The dialog loads and saves through here, and so does the creation
// of a missing settings file in a program without windows, so both write the same keys.
namespace ConfigSettings {

enum class Kind
{
    Text,   // stored as typed
    Flag,   // "1"/"0"; read as a number, any non-zero number counts as set
    Cipher, // stored enciphered (EnCript with kChaveConfig); the default is the clear text
};

struct Row
{
    QString section;
    QString key;
    Kind kind;
    QString control;      // object name of the dialog's control
    QString defaultValue; // clear text; flags "1"/"0"
    bool inverted;        // the control shows the opposite of the flag
};

// Every key the dialog saves, in the order it saves them. The defaults of DATABASE User and
// Pass are the installation's login, that of Port the port of its own server and that of Base
// its own database.
std::vector<Row> Rows();
const Row *FindRow(const std::vector<Row> &rows, const QString &control);

// What the dialog's controls show: edit texts and "1"/"0" for boxes, by control name.
using Values = QMap<QString, QString>;

struct Loaded
{
    Values values;
    QStringList problems; // for the user: unreadable file, values that are no number or do not
                          // decode (their defaults are used), a failed log-on registration
};

// Reads every row. A LoadPellaro never decided ("99") registers Pellaro for log-on and is
// written as "1" at once.
Loaded Load();
// Writes every row in one go (throws TecError when the file cannot be written; nothing is then
// written), then registers Pellaro for log-on or removes it. Returns registration problems.
QStringList Save(const Values &values);

// Creates the settings file with every default, as the dialog would save what it loads, and
// registers Pellaro for log-on. Returns problems for the user (a failed registration); throws
// TecError when the file cannot be written.
QStringList CriaPadrao();

// Registers Pellaro for log-on under its name, with its full path in double quotes.
void RegistraPellaro();

// Shows a message through Dialogs when the program has windows or a test answers the boxes,
// otherwise writes it to the standard error; a problem goes to the standard error in any case,
// for the log of a program without windows on screen. The programs tell the user about their
// settings file through here (SetMissingIniHandler in VelmTools.h).
void Informa(const QString &text, bool problem);

inline const QString kMensagemSalvo = QStringLiteral("Configurações salvas com sucesso!");

// One reader for each setting the programs read, with its type and default, and one writer for
// each setting a program writes. Keys of the dialog take the table's defaults above. A writer
// never throws: when the file cannot be written the user is told (AvisaConfiguracao in
// VelmTools.h) and the program goes on with what it knows; it returns whether the value was
// written.

// DATABASE
bool UsaServidorLocal(); // OpenPellaro not "0": the local server through Pellaro (missing: yes)
QString HostBanco();     // Host, "127.0.0.1"
// Port, the installation's own (3306 when it has none recorded); throws TecError when it is
// no port number (1 to 65535).
int PortaBanco();
// The installation's own database, which the set-up creates: what Base holds when the settings
// name no other.
inline const QString kBaseInstalacao = QStringLiteral("tec");
// Base, User and Pass deciphered; when missing, kBaseInstalacao and the installation's login.
QString BaseBanco();
QString UsuarioBanco();
QString SenhaBanco();
bool GravaLoginBanco(const QString &usuario, const QString &senha);

// GERAL
// The client code of an installation that has none: its favourites, worksheets and messages
// are all keyed by this one value, in the browser, on the calculator's command line and in the
// calculator.
inline const QString kClienteSemCodigo = QStringLiteral("0");
QString CodigoCliente();  // CodigoCliente, trimmed; kClienteSemCodigo when missing or blank
bool PellaroNoLogon();    // LoadPellaro "1", or "99" (never decided, which counts as yes)
bool MostraAtualizacao(); // ShowUpdate not "0": the updater window shows while a run goes on
bool GravaMostraAtualizacao(bool mostra); // "-1" or "0", as the updater window writes it
// The minutes of an update interval text: no number gives `padrao`; zero or less turns the
// scheduled checks off (0); the result fits a timer's milliseconds.
int MinutosDeVerificacao(const QString &texto, int padrao);
int PrimeiraVerificacao(); // FirstUpdateCheck in minutes, 3
int ProximaVerificacao();  // NextUpdateCheck in minutes, 60
QString Ano();             // Ano, the year of Velmora's last start, "0"
bool GravaAno(const QString &ano);

// UPDATE
bool AtualizacaoLocalPrimeiro(); // LocalFirst "1": waiting programs come from LocalHosts
QString PastaAtualizacaoLocal(); // LocalHosts, trimmed
QString UltimaAtualizacao();     // LastUpdate, shown by the about box
// The day the tariff's tables were last put in place (by the set-up or a table update), as
// "dd/mm/yyyy".
bool GravaUltimaAtualizacao(const QDate &dia);

// PROXY
bool UsaProxy();        // UseProxy not "0"
QString ProxyHost();    // Host
int ProxyPorta();       // Port; 0 when it is no port number
bool ProxyComLogin();   // UseLogin not "0"
QString ProxyUsuario(); // User
QString ProxySenha();   // Pass deciphered
// A port typed or stored as text; 0 when it is no port number.
int PortaDoTexto(const QString &texto);

// ATUALIZACAO
// Confirmar<programa> not "0": the user is asked before that program is replaced.
bool ConfirmaTroca(const QString &programa);
QString SenhaArquivo(); // SenhaArquivo deciphered: the password of update and backup archives
// ChavePublica: the publisher's Ed25519 public key (64 hexadecimal digits) that program updates
// are signed with; empty when missing or no such key. No program update is installed without it.
QByteArray ChavePublicaEditor();
bool ChavePublicaGravada(); // whether ChavePublica holds anything (missing or damaged)
// The publisher's password and key, written by the set-up, which stops when they cannot be
// written: unlike the programs' writers, these two throw TecError.
void GravaSenhaArquivo(const QString &senha);
void GravaChavePublicaEditor(const QByteArray &chave);

// INTERNET
QString HostAtualizacao();  // HostAtualizacao, trimmed: the update site
QString HostSistemas();     // HostSistemas, trimmed: the host of the reachability check
QString CanalAtualizacao(); // Local, the update channel, "0"

// The publisher's support and consulting mail addresses (GERAL EmailSuporte and
// EmailConsultoria), trimmed; empty when the installation has none.
QString EmailSuporte();
QString EmailConsultoria();
// The publisher's contact captions ("Suporte: (11) 5555-0100"), GERAL Telefones separated by
// ";", trimmed, empty ones left out.
QStringList Telefones();

// INDICE: the index search's last boxes and fallback state (LastPosicao, LastOpcao "0" or "1",
// LastDescricao), written when the search closes and emptied when the browser ends.
bool GravaPesquisaIndice(const QString &posicao, int opcao, const QString &descricao);

// RICMS Estado: the state last chosen in the regional ICMS texts, "".
QString EstadoRICMS();
bool GravaEstadoRICMS(const QString &estado);

// VERSOES: the version of a program file ("Velmora.exe") as last installed or prepared; a
// program named without ".exe" ("Velmora") is the same entry.
QString VersaoPrograma(const QString &arquivo);
bool GravaVersaoPrograma(const QString &arquivo, const QString &versao);

// TABLEVERSIONS: the version of a table archive last applied; nothing when none was.
std::optional<QString> VersaoTabela(const QString &tabela);
bool GravaVersaoTabela(const QString &tabela, const QString &versao);
// Every recorded table version, "tabela=versao" in the file's order.
QStringList VersoesTabelas();
bool ApagaVersoesTabelas();

// ARQUIVOSRECUSADOS: an archive of the update site ("tec20261219") that the archive password did
// not open, with a mark of that password; empty when none. Such an archive is not fetched again
// until the password changes.
QString SenhaRecusada(const QString &arquivo);
bool GravaSenhaRecusada(const QString &arquivo, const QString &marca);

// CORVANE
// Email, the kind of file the options window offers for mail: 0 PDF, 1 JPG; 1 when it is no
// number.
int TipoEmail();
// Both choices of the options window at once; false when they could not be written.
bool GravaOpcoes(int exibe, int tipoEmail);
// Exibe, the scope of the tariff grid: 0 chapter, 1 heading, 2 whole tariff; 2 when it is no
// number.
int Exibe();

// MOEDA
QString MoedaDoDia(); // Default, the currency code of the main window's strip, "220"
bool GravaMoedaDoDia(const QString &codigo);
// Resumo: the user's list of currency codes as a string list's delimited text, "".
QString ListaMoedas();
bool GravaListaMoedas(const QString &texto);

} // namespace ConfigSettings
