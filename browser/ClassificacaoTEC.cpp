/*
 * Writes the classification table into a report's body, one cell per callback call. Columns count
 * from 1 and a negative row asks for the titles. The data cells must be asked for row by row and
 * from left to right, since the callback takes no notice of the row number and just follows the
 * dataset's current record.
 */
#include "browser/ClassificacaoTEC.h"

#include "platform/dataset/MemoryDataset.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

RelatorioHelper::CellCallback DesenharTabelaClassificacao(Dataset &auxrep)
{
    // The dataset is captured by reference and must outlive the callback.
    return [&auxrep](int row, int column, RelatorioHelper::Cell &cell) {
        static const char *const titulos[] = {
            "Posição NCM/SH", "NALADI", "Descrição", "II", "IPI", "PIS", "COFINS", "GATT"};
        static const char *const campos[] = {"POSICAO", "NALADI", "DESCRICO", "II",
                                             "IPI",     "PIS",    "COFINS",   "GATT"};
        // The eight widths add up to 2 x 1400 + 2400 + 5 x 600 = 8200.
        cell.width = column <= 2 ? 1400 : column == 3 ? 2400 : 600;
        QTextCharFormat fonte;
        fonte.setFontFamilies({QStringLiteral("Arial")});
        fonte.setFontPointSize(8);
        QTextBlockFormat paragrafo;
        paragrafo.setAlignment(Qt::AlignHCenter);
        if (row < 0) {
            fonte.setFontWeight(QFont::Bold);
            cell.cursor.setBlockFormat(paragrafo);
            cell.cursor.insertText(QString::fromUtf8(titulos[column - 1]), fonte);
            return;
        }
        QString texto = auxrep.field(QLatin1String(campos[column - 1])).asString();
        if (column == 1) {
            paragrafo.setAlignment(Qt::AlignLeft);
            // Lines of a TIPO above 4 leave the position cell blank; their other columns are still
            // filled.
            if (auxrep.field(QStringLiteral("TIPO")).asInteger() > 4)
                texto.clear();
        } else if (column == 3) {
            paragrafo.setAlignment(Qt::AlignJustify);
        }
        cell.cursor.setBlockFormat(paragrafo);
        // The line separators give space above and below the text without starting new paragraphs,
        // so the alignment holds for the whole cell.
        if (!texto.isEmpty())
            cell.cursor.insertText(QChar::LineSeparator + texto + QChar::LineSeparator, fonte);
        if (column == 8)
            auxrep.next();
    };
}

void InserirClassificacao(Connection &connection, RelatorioHelper::Editor &editor,
                          const Dataset &qtec)
{
    const auto auxrep = RelatorioHelper::ObterClassificacao(connection, qtec);
    QTextCursor cursor = editor.body->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringLiteral(" "));
    cursor.insertBlock();
    // textCursor() gives a copy, so the moved cursor has to be set back for the editor to follow
    // it.
    editor.body->setTextCursor(cursor);
    // The callback starts from wherever the dataset stands.
    auxrep->first();
    RelatorioHelper::InserirTabela(connection, editor, auxrep->recordCount(), 8,
                                   DesenharTabelaClassificacao(*auxrep));
}
