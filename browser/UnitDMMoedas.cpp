/*
 * Builds the rate query of the currency windows, picks and formats its rows, converts the user's
 * code list to text and back, and wires their grids and boxes. For a listing, PreparaPeriodo
 * leaves the dataset closed with its query set; once the caller has opened it, Cabecalho and
 * Linhas read the rows by number. ConfereOpcao belongs before Linhas, which just returns nothing
 * for an empty choice. The code list goes through TextoDelimitado into the settings and comes back
 * through ListaDelimitada, so a change to one needs the matching change in the other. Between
 * calls only the connection held by TDMMoedas is kept.
 */
#include "browser/UnitDMMoedas.h"

#include "common/About.h"
#include "common/Ajuda.h"
#include "common/ConfigSettings.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

namespace Moedas {

namespace {

// NUL counts as a separator here, so an entry holding one gets quoted; ListaDelimitada tests for
// NUL apart, because outside quotes it ends the whole text.
bool separa(QChar c)
{
    return c.unicode() <= ' ';
}

// Rates are texts of numbers: shown to the right, as numbers are.
class Direita : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first because it copies the model's own alignment into the option,
        // which would otherwise replace the one set here.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

// The columns of the rates of a period, as reports and exports name them.
const char *const Colunas[] = {"descricao", "codigo", "simbolo", "País", "Fator", "pini", "pfim"};

} // namespace

QString TextoDelimitado(const QStringList &lista)
{
    // A list of one empty entry would join to an empty text, which reads back as a list without
    // entries; the pair of quotes keeps the two apart. Empty entries among others need no quotes,
    // since the commas show them.
    if (lista.size() == 1 && lista.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList partes;
    for (QString entrada : lista) {
        const bool aspas = std::any_of(entrada.cbegin(), entrada.cend(), [](QChar c) {
            return separa(c) || c == QLatin1Char('"') || c == QLatin1Char(',');
        });
        // The loop variable is a copy, so doubling the quotes in place leaves the caller's list
        // alone: a"b becomes "a""b".
        if (aspas)
            entrada = QLatin1Char('"') + entrada.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"');
        partes << entrada;
    }
    return partes.join(QLatin1Char(','));
}

// Each pass of the loop reads one entry, then the blanks and at most one comma after it. For
// example, USD, "A ""B""", gives three entries: USD, then A "B", then an empty one from the
// closing comma.
QStringList ListaDelimitada(const QString &texto)
{
    QStringList lista;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    auto pulaBrancos = [&] {
        while (i < n && texto[i].unicode() != 0 && separa(texto[i]))
            ++i;
    };
    pulaBrancos();
    while (i < n && texto[i].unicode() != 0) {
        QString entrada;
        if (texto[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    // Two quotes in a row stand for one quote of the entry; a single one closes
                    // it. Without a closing quote the entry runs to the end of the text.
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        entrada += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entrada += texto[i++];
            }
        } else {
            const qsizetype inicio = i;
            // Only the first character decides whether an entry is quoted, so a quote further on
            // is kept as plain text here.
            while (i < n && !separa(texto[i]) && texto[i] != QLatin1Char(','))
                ++i;
            entrada = texto.mid(inicio, i - inicio);
        }
        lista << entrada;
        pulaBrancos();
        if (i < n && texto[i] == QLatin1Char(',')) {
            // The loop ends with the text and would miss the empty entry after a final comma. A
            // comma followed only by blanks does not come through here and adds nothing.
            if (i + 1 >= n)
                lista << QString();
            do
                ++i;
            while (i < n && texto[i].unicode() != 0 && separa(texto[i]));
        }
    }
    return lista;
}

bool NaLista(const QStringList &lista, const QString &codigo)
{
    // Only the outer blanks are ignored; case counts. An empty code is never in the list, even
    // when the list has blank entries.
    const QString procurado = codigo.trimmed();
    return !procurado.isEmpty() &&
           std::any_of(lista.cbegin(), lista.cend(),
                       [&](const QString &entrada) { return entrada.trimmed() == procurado; });
}

void PreparaPeriodo(SqlDataset &q, const Periodo &periodo)
{
    QString sql = QStringLiteral(
        "SELECT DISTINCT codpais.descricao, codpais.codigo, codpais.pais AS `País`, "
        "codpais.simbolo, codfator.fator AS Fator, codfator.dtini AS pini, "
        "codfator.dtfim AS pFim FROM codpais, codfator WHERE codpais.cod = codfator.codpais "
        "AND ((:DTI <= codfator.dtini AND codfator.dtini <= :DTF) "
        "OR (:DTI <= codfator.dtfim AND codfator.dtfim <= :DTF))");
    // One named parameter per entry, so two entries give IN (:L0,:L1) and the codes never become
    // part of the SQL text. The numbering must match the loop that sets the values below. An empty
    // list adds no condition, as IN () is not valid SQL.
    QStringList marcas;
    for (int i = 0; i < int(periodo.lista.size()); ++i)
        marcas << QStringLiteral(":L%1").arg(i);
    if (!marcas.isEmpty())
        sql += QStringLiteral(" AND codpais.codigo IN (%1)").arg(marcas.join(QLatin1Char(',')));
    // This condition is added to the one of the list, so a single code that is not in a filled
    // list finds no rows.
    const bool todas = periodo.codigo == kTodas;
    if (!todas)
        sql += QStringLiteral(" AND codpais.codigo = :COD");
    switch (periodo.ordem) {
    case Periodo::Ordem::Nome:
        sql += QStringLiteral(" ORDER BY codpais.descricao, codfator.dtini");
        break;
    case Periodo::Ordem::DataNome:
        sql += QStringLiteral(" ORDER BY codfator.dtini DESC, codpais.descricao, codpais.codigo");
        break;
    case Periodo::Ordem::DataCodigo:
        sql += QStringLiteral(" ORDER BY codfator.dtini DESC, codpais.codigo, codpais.descricao");
        break;
    }
    q.close();
    q.setSql(sql);
    q.setParam(QStringLiteral("DTI"), periodo.inicio);
    q.setParam(QStringLiteral("DTF"), periodo.fim);
    for (int i = 0; i < int(periodo.lista.size()); ++i)
        q.setParam(QStringLiteral("L%1").arg(i), periodo.lista[i].trimmed());
    if (!todas)
        q.setParam(QStringLiteral("COD"), periodo.codigo);
}

QString Cabecalho(const Dataset &q, const QString &codigo, const QDate &inicio, const QDate &fim)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QString moedas = codigo == kTodas
                               ? QStringLiteral("Todas as Moedas")
                               : QString::fromUtf8("Moedas de Código \"%1\"").arg(codigo);
    // PreparaPeriodo names the end column pFim, so finding it as pfim relies on a lookup that
    // ignores case. If either column is missing, the heading is the one for no rows.
    const int cini = q.fieldIndex(QStringLiteral("pini"));
    const int cfim = q.fieldIndex(QStringLiteral("pfim"));
    QDate menor;
    QDate maior;
    // Start and end are sought independently: rows of 05/01 to 20/01 and 10/01 to 15/02 give 05/01
    // to 15/02, a span that no single row need have.
    for (int row = 0; cini >= 0 && cfim >= 0 && row < q.recordCount(); ++row) {
        const QDate ini = q.valueAt(row, cini).toDate();
        const QDate fi = q.valueAt(row, cfim).toDate();
        if (ini.isValid() && (!menor.isValid() || ini < menor))
            menor = ini;
        if (fi.isValid() && (!maior.isValid() || fi > maior))
            maior = fi;
    }
    if ((!menor.isValid() || !maior.isValid()) && (!inicio.isValid() || !fim.isValid()))
        return QString::fromUtf8("Nenhuma cotação encontrada - ") + moedas;
    if (!menor.isValid() || !maior.isValid())
        return QString::fromUtf8(
                   "Período de %1 até %2\nNenhuma cotação começa ou termina neste período - %3")
            .arg(inicio.toString(formato), fim.toString(formato), moedas);
    // The arguments go in with one call, so a percent mark and digit inside the currency code are
    // not taken for another placeholder.
    return QString::fromUtf8("Período de %1 até %2\n%3")
        .arg(menor.toString(formato), maior.toString(formato), moedas);
}

// A period starting on the day itself counts. With starts on 01/03, 15/03 and 02/04, the day 20/03
// gives 15/03. The end date is not looked at, so the period found may already be over.
QDate UltimoInicio(Connection &db, const QDate &dia)
{
    return db
        .value(QStringLiteral("SELECT dtini FROM codfator WHERE dtini <= ? ORDER BY dtini DESC "
                              "LIMIT 1"),
               {dia})
        .toDate();
}

QString ConfereOpcao(Opcao opcao, const QSet<int> &selecionadas, const QStringList &lista)
{
    // A list of blank entries counts as empty, in line with NaLista, which would match no row with
    // it.
    if (opcao == Opcao::DaLista &&
        std::none_of(lista.cbegin(), lista.cend(),
                     [](const QString &entrada) { return !entrada.trimmed().isEmpty(); }))
        return QString::fromUtf8("Adicione ítens na lista primeiro.");
    if (opcao == Opcao::Selecionadas && selecionadas.isEmpty())
        return QString::fromUtf8("Não existe moeda selecionada");
    return {};
}

QList<QVariantMap> Linhas(const Dataset &q, Opcao opcao, const QSet<int> &selecionadas,
                          const QStringList &lista)
{
    QList<int> colunas;
    for (const char *nome : Colunas)
        colunas << q.fieldIndex(QString::fromUtf8(nome));
    const int codigo = q.fieldIndex(QStringLiteral("codigo"));
    QList<QVariantMap> linhas;
    for (int row = 0; row < q.recordCount(); ++row) {
        // The selection holds row numbers, so it must come from this same dataset in its present
        // order; reopening it with another order makes the numbers point to other rows.
        if (opcao == Opcao::Selecionadas && !selecionadas.contains(row))
            continue;
        if (opcao == Opcao::DaLista &&
            (codigo < 0 || !NaLista(lista, q.valueAt(row, codigo).toString())))
            continue;
        QVariantMap linha;
        for (int i = 0; i < int(colunas.size()); ++i) {
            const QString nome = QString::fromUtf8(Colunas[i]);
            // A column the dataset lacks still gets its key, with an empty text, so each row has
            // the same keys. The map sorts them by name, so the order of Colunas is not kept.
            linha.insert(nome, colunas[i] < 0 ? QString()
                                              : Field(nome, q.valueAt(row, colunas[i])).asString());
        }
        linhas << linha;
    }
    return linhas;
}

void Ajuda(Connection &db, int cod, QWidget *parent)
{
    const QString titulo = QStringLiteral("Ajuda");
    try {
        if (!ShowHelpTopic(db, cod, parent))
            Dialogs::critical(parent, titulo,
                              QString::fromUtf8("Arquivo de ajuda não encontrado\nEntre em contato "
                                                "com a Velmora\npara corrigir este erro\n") +
                                  QLatin1String(kEmailSuporte));
    } catch (const TecError &erro) {
        Dialogs::critical(parent, titulo, erro.message());
    }
}

QString TextoDaBusca(bool porCodigo)
{
    return porCodigo ? QString::fromUtf8("Digite o CÓDIGO a ser localizado")
                     : QStringLiteral("Digite a MOEDA a ser localizada");
}

bool LocalizaDigitado(Dataset &q, bool porCodigo, const QString &texto)
{
    // An empty text would be a prefix of every value, so it is turned down before the search.
    return !texto.isEmpty() && q.isActive() &&
           q.locate(porCodigo ? QStringLiteral("Codigo") : QStringLiteral("descricao"), texto,
                    Dataset::CaseInsensitive | Dataset::PartialKey);
}

bool MostraErros(QWidget *janela, const QString &titulo, const std::function<void()> &acao)
{
    try {
        acao();
        return true;
    } catch (const TecError &erro) {
        Dialogs::critical(janela, titulo, erro.message());
        return false;
    }
}

bool Protegido(QWidget *janela, const std::function<void()> &acao)
{
    try {
        acao();
        return true;
    } catch (const TecError &erro) {
        // Override cursors are stacked, and the action may have failed with several set. All are
        // removed, including those set before this call, and before the box opens, so that it does
        // not show a wait cursor.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        Dialogs::critical(janela, janela->windowTitle(), erro.message());
        return false;
    }
}

void Maiusculas(QLineEdit &caixa, const std::function<void()> &mudou)
{
    QLineEdit *c = &caixa;
    // textEdited comes only from the user's typing, so the setText below does not call this again,
    // and text set by the program is neither capitalised nor reported to `mudou`. The function is
    // copied into the connection, so whatever it refers to must live as long as the box.
    QObject::connect(c, &QLineEdit::textEdited, c, [c, mudou](const QString &texto) {
        const int cursor = c->cursorPosition();
        c->setText(texto.toUpper());
        // setText moves the cursor to the end; without this, typing b between A and C would leave
        // the cursor after the C.
        c->setCursorPosition(cursor);
        if (mudou)
            mudou();
    });
}

// The grid must already show this very model: row numbers pass between them unconverted, and the
// last connection is tied to the selection model the grid has now, which a later setModel would
// replace.
void LigaGrade(QTableView &grade, DatasetModel &model)
{
    QTableView *g = &grade;
    DatasetModel *m = &model;
    QObject::connect(m, &DatasetModel::currentRowChanged, g, [g, m](int row) {
        // The comparison stops the two directions from answering each other and keeps the user's
        // column. Without a current cell the column is -1, hence the floor of 0.
        if (row >= 0 && g->currentIndex().row() != row)
            g->setCurrentIndex(m->index(row, qMax(0, g->currentIndex().column())));
    });
    // A reset leaves the grid without a current cell, so the dataset's row is selected again.
    QObject::connect(m, &QAbstractItemModel::modelReset, g, [g, m] {
        const int row = m->currentRow();
        if (row >= 0)
            g->selectionModel()->setCurrentIndex(
                m->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, m,
                     [m](const QModelIndex &atual) {
                         if (atual.isValid())
                             m->setCurrentRow(atual.row());
                     });
}

bool LetraDeBusca(const QString &texto)
{
    if (texto.size() != 1)
        return false;
    // Compared by code and not with isLetter, which would also accept accented letters such as Á.
    const char16_t c = texto[0].unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

void AjustaColunas(QTableView &grade, const QList<int> &taxas)
{
    QHeaderView *colunas = grade.horizontalHeader();
    colunas->setSectionResizeMode(QHeaderView::ResizeToContents);
    colunas->setStretchLastSection(false);
    // The columns come again whenever the grid's model changes them.
    const auto primeira = [colunas] {
        // The mode of a single section is lost when the sections are rebuilt, while the general
        // one stays. An empty header has no section 0 to set.
        if (colunas->count() > 0)
            colunas->setSectionResizeMode(0, QHeaderView::Stretch);
    };
    primeira();
    QObject::connect(grade.model(), &QAbstractItemModel::modelReset, colunas, primeira);
    QObject::connect(grade.model(), &QAbstractItemModel::columnsInserted, colunas, primeira);
    for (int coluna : taxas)
        grade.setItemDelegateForColumn(coluna, new Direita(&grade)); // owned by the grid
}

QString PrefixoLike(const QString &texto)
{
    QString t = texto;
    // The backslash goes first; later it would double the ones added for the wildcards. 5%_a
    // becomes 5\%\_a%. Quotes are not escaped, so the result is meant to be bound as a parameter.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t + QLatin1Char('%');
}

} // namespace Moedas

TDMMoedas::TDMMoedas(Connection &db, QObject *parent) : QObject(parent), m_db(db) {}

bool TDMMoedas::SalvarLista(const QStringList *lista)
{
    // A null list is stored as an empty text, which CarregarLista reads back as a list without
    // entries.
    return ConfigSettings::GravaListaMoedas(lista ? Moedas::TextoDelimitado(*lista) : QString());
}

QStringList TDMMoedas::CarregarLista()
{
    return Moedas::ListaDelimitada(ConfigSettings::ListaMoedas());
}

QDate TDMMoedas::MaxDtIni()
{
    // Asks the database at each call, with the day taken from this computer's clock.
    return Moedas::UltimoInicio(m_db, QDate::currentDate());
}
