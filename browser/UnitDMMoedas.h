#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Connection;
class Dataset;
class DatasetModel;
class QLineEdit;
class QTableView;
class QWidget;
class SqlDataset;

// What the currency windows share: the user's list of currency codes, the rates of a period,
// the rows a report or an export takes, and their help.
namespace Moedas {

// The code that stands for every currency in the currency lists.
inline const QString kTodas = QStringLiteral("000");

// A string list as one line of text and back, as the list is kept in the settings file: a comma
// between entries; an entry that has a blank, a control character, a double quote or a comma is
// written in double quotes, its quotes doubled. Reading, blanks outside quotes also end an entry,
// and a comma at the very end adds an empty entry.
QString TextoDelimitado(const QStringList &lista);
QStringList ListaDelimitada(const QString &texto);

// Whether one of the list's entries, blanks around it ignored, is the code.
bool NaLista(const QStringList &lista, const QString &codigo);

// The rates of a period: every currency period that starts or ends on a day between `inicio`
// and `fim` (both whole days; a period around them both without starting or ending in them is
// not one of them), of one currency or of all (kTodas), and of the codes of `lista` only when
// it has entries. The columns: descricao, codigo, País, simbolo, Fator, pini, pFim.
struct Periodo
{
    enum class Ordem
    {
        Nome,       // by name, then by start
        DataNome,   // newest start first, then name and code
        DataCodigo, // newest start first, then code and name
    };
    QString codigo = kTodas;
    QDate inicio;
    QDate fim;
    QStringList lista;
    Ordem ordem = Ordem::Nome;
};
// Gives the dataset the query of the period (closed, ready to open).
void PreparaPeriodo(SqlDataset &q, const Periodo &periodo);

// The heading over the rates of a period: "Período de " + earliest start + " até " + latest
// end of the rows, then "Todas as Moedas" or "Moedas de Código" and the code in quotes. Without
// rows it names the period asked for and says that no rate starts or ends in it.
QString Cabecalho(const Dataset &q, const QString &codigo, const QDate &inicio, const QDate &fim);

// The latest start of a rate period that is not after the day; an invalid date when none is.
QDate UltimoInicio(Connection &db, const QDate &dia);

// The rows a report or an export takes from the rates of a period.
enum class Opcao
{
    Todas = 0,        // "Todas listadas"
    Selecionadas = 1, // "Somente selecionadas": the grid's selected rows (0-based)
    DaLista = 2,      // "Apenas da lista": the currencies of the user's list
};
// The message that stops a print or an export of that choice, empty when it may go on.
QString ConfereOpcao(Opcao opcao, const QSet<int> &selecionadas, const QStringList &lista);
// The rows, in the dataset's order, each with the fields descricao, codigo, simbolo, País,
// Fator, pini and pfim as texts (dates as dd/mm/yyyy). The current row does not move.
QList<QVariantMap> Linhas(const Dataset &q, Opcao opcao, const QSet<int> &selecionadas,
                          const QStringList &lista);

// The help topic `cod` of table `system`; when it is missing, the error box that asks the user
// to call the support. Errors of the database are shown as well.
void Ajuda(Connection &db, int cod, QWidget *parent);

// Runs what a command of a currency window does; an error of the database or of a file is
// shown in a box titled like the window, with the cursor back to normal. False after an error.
bool Protegido(QWidget *janela, const std::function<void()> &acao);

// Runs what a command does; an error of the database or of a file is shown in a box titled
// `titulo`, the cursor left as it is. False after an error.
bool MostraErros(QWidget *janela, const QString &titulo, const std::function<void()> &acao);

// Makes the box show what is typed in capitals, then runs `mudou` (when given).
void Maiusculas(QLineEdit &caixa, const std::function<void()> &mudou = {});

// The grid and its dataset share one current row.
void LigaGrade(QTableView &grade, DatasetModel &model);
// The grid's columns fit their contents, the first takes the width left; the columns of rates
// (texts of numbers) are aligned to the right. The grid must have its model.
void AjustaColunas(QTableView &grade, const QList<int> &taxas);

// The line above a currency search box: what to type, by code or by name.
QString TextoDaBusca(bool porCodigo);
// Goes to the first currency (fields Codigo and descricao) whose code or name starts with the
// typed text, any case. False when nothing is typed, the list is closed or nothing matches.
bool LocalizaDigitado(Dataset &q, bool porCodigo, const QString &texto);

// A letter A to Z or a to z, typed to go to the first currency of its initial.
bool LetraDeBusca(const QString &texto);

// Escapes the LIKE wildcards of a typed text, for a "starts with" pattern.
QString PrefixoLike(const QString &texto);

} // namespace Moedas

// The user's list of chosen currencies (MOEDA/Resumo) and the current rate date.
class TDMMoedas : public QObject
{
    Q_OBJECT
public:
    explicit TDMMoedas(Connection &db, QObject *parent = nullptr);

    // Writes the list; no list writes an empty one. False when the settings file could not take
    // it (the user has been told).
    static bool SalvarLista(const QStringList *lista);
    static bool SalvarLista(const QStringList &lista) { return SalvarLista(&lista); }
    // The stored list; empty when there is none.
    static QStringList CarregarLista();

    // The start of the rate period in force: the latest start that is not after today; an
    // invalid date when no period has started yet. Throws TecError.
    QDate MaxDtIni();

private:
    Connection &m_db;
};
