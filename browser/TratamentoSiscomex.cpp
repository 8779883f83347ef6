/*
 * Reads the rows of table siscomex for one position and writes them into a text document, the
 * treatments as a headed table and the alerts as a second table in red. Both entry points follow
 * one path: a query returns raw variants, PrepararDados drops the columns without values and makes
 * texts of the rest, and a table builder styles the cells by their headings. Nothing is kept
 * between calls. What the steps share is the document, so the order of the insertions decides the
 * layout, and alerts are queried only for a position that has treatments.
 */
#include "browser/TratamentoSiscomex.h"

#include "platform/dataset/Connection.h"

#include <QSqlQuery>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

namespace TratamentoSiscomex {

namespace {

// The order here is at once the order of the SELECT, the index of each value in a row and the
// order of the printed columns. tabelaTratamento compares the headings literally to choose widths,
// weight and colours, so a heading changed here must be changed there too.
const QList<Coluna> kTratamento = {{"cdregime", "Regime"},     {"cdfundamento", "Fundamento"},
                                   {"dspais", "País"},         {"dsinicio", "Início"},
                                   {"dsupdate", "Alteração"},  {"dsfinalidade", "Finalidade"},
                                   {"dsanuente", "Anuente"},   {"cddestaque", "Destaque"},
                                   {"dtvalidade", "Data Fim"}, {"descricao", "Descrição"}};
// Same order as the fixed SELECT in lerAlertas, because values are matched to columns by index
// alone.
const QList<Coluna> kAlerta = {{"dsanuente", "Anuente"}, {"dsalerta", "Alerta"}};

// `sql` must hold exactly one placeholder, bound to the position, and select at least `colunas`
// fields. Values are taken by index and stay variants, so that PrepararDados can still tell a null
// apart.
QList<QVariantList> linhasDaPosicao(Connection &db, const QString &sql, const QString &posicao,
                                    int colunas)
{
    QSqlQuery query = db.select(sql, {posicao});
    QList<QVariantList> linhas;
    while (query.next()) {
        QVariantList linha;
        for (int i = 0; i < colunas; ++i)
            linha << query.value(i);
        linhas << linha;
    }
    return linhas;
}

// Builds the field list of a SELECT from the same list that later names the values, so the two
// cannot drift apart.
QString lista(const QList<Coluna> &colunas)
{
    QStringList nomes;
    for (const Coluna &c : colunas)
        nomes << QLatin1String(c.campo);
    return nomes.join(QStringLiteral(", "));
}

QTextCharFormat arial8()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(8);
    return f;
}

// `larguras` carries one entry per column, in order. `cabecalho` is the number of leading rows
// treated as headings, which Qt repeats when the table runs over to another page; 0 means none.
QTextTableFormat formatoTabela(const QList<QTextLength> &larguras, int cabecalho)
{
    QTextTableFormat formato;
    formato.setBorder(0.5);
    formato.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    formato.setCellSpacing(0);
    formato.setCellPadding(2);
    formato.setHeaderRowCount(cabecalho);
    formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    formato.setColumnWidthConstraints(larguras);
    return formato;
}

// Draws one heading row and one row per treatment. The widths are percentages and need not add up:
// with all ten columns they make 22 + 8 + 8 × 6.5 = 82, while the table itself is set to the full
// width.
void tabelaTratamento(QTextCursor &cursor, const Tabela &t)
{
    QList<QTextLength> larguras;
    for (const QString &titulo : t.titulos)
        larguras << QTextLength(QTextLength::PercentageLength,
                                titulo == QStringLiteral("Descrição")    ? 22
                                : titulo == QStringLiteral("Finalidade") ? 8
                                                                         : 6.5);
    // insertTable leaves `cursor` inside the first cell. The cells are filled through cursors of
    // their own, and a caller that goes on writing must first move its cursor out of the table.
    QTextTable *tabela = cursor.insertTable(int(t.linhas.size()) + 1, int(t.campos.size()),
                                            formatoTabela(larguras, 1));
    QTextBlockFormat cabecalho;
    cabecalho.setAlignment(Qt::AlignHCenter);
    // A heading keeps its words whole: its column widens for it rather than break a narrow
    // window's "Fundamento" into "Fundament" and "o".
    cabecalho.setNonBreakableLines(true);
    for (int c = 0; c < t.campos.size(); ++c) {
        QTextCharFormat f = arial8();
        f.setFontWeight(QFont::Bold);
        QTextCursor cel = tabela->cellAt(0, c).firstCursorPosition();
        cel.setBlockFormat(cabecalho);
        cel.insertText(t.titulos[c], f);
    }
    for (int r = 0; r < t.linhas.size(); ++r) {
        // True both when the whole column was dropped and when just this row has a blank
        // description; the agency's name is then printed in red.
        const bool semDescricao = !t.temCampo(QStringLiteral("descricao")) ||
                                  t.valor(r, QStringLiteral("descricao")).trimmed().isEmpty();
        for (int c = 0; c < t.campos.size(); ++c) {
            const QString &titulo = t.titulos[c];
            const QString valor = t.linhas[r].value(c);
            QTextCharFormat f = arial8();
            if (titulo == QStringLiteral("País") || titulo == QStringLiteral("Destaque") ||
                titulo == QStringLiteral("Regime") || titulo == QStringLiteral("Fundamento"))
                f.setFontWeight(QFont::Bold);
            if (titulo == QStringLiteral("País") || titulo == QStringLiteral("Data Fim"))
                f.setForeground(Qt::blue);
            // Comes after the blue rule because the last colour set wins: a "País" cell containing
            // "Alertar" ends up bold and red, not blue.
            if (valor.contains(QStringLiteral("Impedir")) ||
                valor.contains(QStringLiteral("Alertar")) ||
                (titulo == QStringLiteral("Anuente") && semDescricao))
                f.setForeground(Qt::red);
            QTextBlockFormat p;
            p.setAlignment(titulo == QStringLiteral("Descrição") ? Qt::AlignLeft
                                                                 : Qt::AlignHCenter);
            // Row 0 holds the headings, so record r goes to table row r + 1.
            QTextCursor cel = tabela->cellAt(r + 1, c).firstCursorPosition();
            cel.setBlockFormat(p);
            cel.insertText(valor, f);
        }
    }
}

// One row per alert and no heading row, so the list must not be empty: insertTable needs at least
// one row. Text goes only into the first column; the second, 0.01 % wide, stays empty.
void tabelaAlerta(QTextCursor &cursor, const Tabela &t)
{
    QTextTable *tabela =
        cursor.insertTable(int(t.linhas.size()), 2,
                           formatoTabela({QTextLength(QTextLength::PercentageLength, 99.99),
                                          QTextLength(QTextLength::PercentageLength, 0.01)},
                                         0));
    QTextCharFormat f = arial8();
    f.setForeground(Qt::red);
    for (int r = 0; r < t.linhas.size(); ++r) {
        QTextCursor cel = tabela->cellAt(r, 0).firstCursorPosition();
        // The line separator breaks the line without starting a new paragraph. arg() works on the
        // title alone, before the alert is joined on, so a "%1" inside an alert's text is left as
        // it is.
        cel.insertText(QStringLiteral("TEXTO DESCRITIVO DO ALERTA (%1)")
                               .arg(t.valor(r, QStringLiteral("dsanuente"))) +
                           QChar::LineSeparator + t.valor(r, QStringLiteral("dsalerta")),
                       f);
    }
}

// Works with its own cursor at the end of the document, leaving the viewer's cursor where it was.
// The leading line separator puts an empty line above the text within the same centred paragraph.
void paragrafoFinal(QTextEdit *viewer, const QString &texto)
{
    QTextCursor fim(viewer->document());
    fim.movePosition(QTextCursor::End);
    QTextBlockFormat centro;
    centro.setAlignment(Qt::AlignHCenter);
    fim.insertBlock(centro);
    fim.insertText(QString(QChar::LineSeparator) + texto);
}

} // namespace

// A column that was dropped, or a row or value out of range, gives an empty string, so callers can
// ask for a field without testing for it first.
QString Tabela::valor(int linha, const QString &campo) const
{
    const int i = int(campos.indexOf(campo));
    return i < 0 ? QString() : linhas.value(linha).value(i);
}

// Only these exact spellings go, case included; a font tag with another colour would stay and lose
// just its closing mark.
QString RemoveMarcasFonte(QString valor)
{
    return valor.remove(QStringLiteral("<font color=\"red\">")).remove(QStringLiteral("</font>"));
}

// Keeps `campos`, `titulos` and each row of `linhas` parallel. If the second of three columns is
// empty in every row, `usadas` is {0, 2} and each row gets two texts, so an index found in
// `campos` fits the rows as well. Without rows no column survives and the table is empty.
Tabela PrepararDados(const QList<Coluna> &colunas, const QList<QVariantList> &linhas)
{
    Tabela t;
    QList<int> usadas;
    for (int c = 0; c < colunas.size(); ++c) {
        const bool temValor = std::any_of(linhas.begin(), linhas.end(), [c](const QVariantList &l) {
            return !l.value(c).isNull() && !l.value(c).toString().isEmpty();
        });
        if (!temValor)
            continue;
        usadas << c;
        t.campos << QLatin1String(colunas[c].campo);
        t.titulos << QString::fromUtf8(colunas[c].titulo);
    }
    for (const QVariantList &l : linhas) {
        QStringList valores;
        for (int c : usadas)
            valores << RemoveMarcasFonte(l.value(c).toString());
        t.linhas << valores;
    }
    return t;
}

namespace {

// Only the constant column names are put into the statement's text; the position is bound. The
// sorting is done here, as the rows are printed in the order they arrive.
Tabela lerTratamento(Connection &db, const QString &posicao)
{
    return PrepararDados(
        kTratamento,
        linhasDaPosicao(db,
                        QStringLiteral("SELECT %1 FROM siscomex WHERE ncm = ? "
                                       "ORDER BY cddestaque, descricao, dsanuente, dspais")
                            .arg(lista(kTratamento)),
                        posicao, int(kTratamento.size())));
}

// The test on dsalerta also leaves out nulls, since a comparison with NULL is never true in SQL.
// The final 2 is the number of selected fields and of entries in kAlerta.
Tabela lerAlertas(Connection &db, const QString &posicao)
{
    return PrepararDados(
        kAlerta,
        linhasDaPosicao(db,
                        QStringLiteral("SELECT dsanuente, dsalerta FROM siscomex WHERE ncm = ? "
                                       "AND dsalerta <> '' ORDER BY dsli, cddestaque, "
                                       "dsanuente, dspais"),
                        posicao, 2));
}

} // namespace

void CarregarOrgaosAnuentes(QTextEdit *viewer, Connection &connection, const QString &posicao)
{
    const Tabela tratamento = lerTratamento(connection, posicao);
    if (tratamento.linhas.isEmpty()) {
        paragrafoFinal(viewer,
                       QStringLiteral("Não existe Tratamento para essa posição no Siscomex"));
        return;
    }
    // A copy of the viewer's cursor: the table goes in where that cursor stands.
    QTextCursor cursor = viewer->textCursor();
    tabelaTratamento(cursor, tratamento);
    const Tabela alertas = lerAlertas(connection, posicao);
    // A new cursor begins at position 0, so the extra paragraph and the blank written into it land
    // above the document's content.
    QTextCursor inicio(viewer->document());
    inicio.insertBlock();
    inicio.movePosition(QTextCursor::Start);
    inicio.insertText(QStringLiteral(" "));
    if (!alertas.linhas.isEmpty()) {
        QTextCursor fim(viewer->document());
        fim.movePosition(QTextCursor::End);
        tabelaAlerta(fim, alertas);
    }
    paragrafoFinal(viewer, QString(140, QLatin1Char('-')));
}

void InserirOrgaosAnuentes(QTextCursor &cursor, Connection &db, const QString &posicao)
{
    const Tabela tratamento = lerTratamento(db, posicao);
    // Leaves the cursor untouched, so the report's text continues as if nothing had been asked.
    if (tratamento.linhas.isEmpty())
        return;
    tabelaTratamento(cursor, tratamento);
    const Tabela alertas = lerAlertas(db, posicao);
    if (!alertas.linhas.isEmpty()) {
        // The cursor still stands in the first cell of the treatments, so without this move the
        // alerts would be nested there. The new block keeps a paragraph between the two tables.
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        tabelaAlerta(cursor, alertas);
    }
    // The caller's own cursor is moved, ready to append whatever follows the tables.
    cursor.movePosition(QTextCursor::End);
}

} // namespace TratamentoSiscomex
