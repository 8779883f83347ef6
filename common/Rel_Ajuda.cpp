/*
 * Builds the header and footer of a help topic's print and hands them, with the topic's text, to
 * the preview or to a PagedDocument. Both ways out fill m_footer and m_header anew, so the time of
 * issue is that of the call. The footer text comes from the database through a cache that all
 * instances share.
 */
#include "common/Rel_Ajuda.h"

#include "common/RelatorioHelper.h"
#include "platform/dataset/Connection.h"

#include <QDateTime>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Empty means "not read yet". Once filled it serves every connection, so a footer changed in the
// table shows after the program is started again.
QString g_rodape; // for the life of the program

QTextCharFormat arial(qreal points)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(points);
    return format;
}

QTextBlockFormat aligned(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    return format;
}

} // namespace

TRelAjuda::TRelAjuda(Connection &connection, QObject *owner)
    : QObject(owner), m_connection(connection)
{
    Preview.WindowState = Qt::WindowMaximized;
    Preview.ZoomMode = wpPvFullPage; // the whole first page, as every report opens
}

QString TRelAjuda::Rodape(Connection &connection)
{
    if (g_rodape.isEmpty()) {
        g_rodape = connection
                       .value(QStringLiteral("SELECT conteudo FROM system WHERE cod = ?"),
                              {QStringLiteral("2")})
                       .toString();
    }
    return g_rodape;
}

void TRelAjuda::PageTituloBeforePrint()
{
    // The document is used again at each print; without clearing it, a second print would carry
    // two titles.
    m_header.clear();
    QTextCursor cursor(&m_header);
    RelatorioHelper::InserirImagem(cursor);
    cursor.movePosition(QTextCursor::End);
    // With a logo the title needs a paragraph of its own. Without one the document is still empty
    // and the title takes its first paragraph, so no blank line stands above it.
    if (!m_header.isEmpty())
        cursor.insertBlock();
    QTextCharFormat title = arial(15);
    cursor.setBlockFormat(aligned(Qt::AlignHCenter));
    cursor.insertText(QStringLiteral("DER 2011"), title);
    cursor.insertBlock(aligned(Qt::AlignRight));
    cursor.insertText(QStringLiteral("Emitido em  ") + QDateTime::currentDateTime().toString(
                                                           QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                      arial(9));
}

void TRelAjuda::BandRodapeBeforePrint()
{
    m_footer.clear();
    QTextCursor cursor(&m_footer);
    cursor.setBlockFormat(aligned(Qt::AlignLeft));
    cursor.insertText(Rodape(m_connection), arial(10));
}

std::unique_ptr<PagedDocument> TRelAjuda::Paginas(const QTextDocument &text)
{
    BandRodapeBeforePrint();
    PageTituloBeforePrint();
    return std::make_unique<PagedDocument>(text, &m_header, &m_footer, Preview.Page);
}

void TRelAjuda::Imprimir(QTextEdit *editor)
{
    // The footer comes first because its query can throw; the header and the preview are then
    // still untouched.
    BandRodapeBeforePrint();
    PageTituloBeforePrint();
    Preview.EditBox = editor;
    // The preview gets pointers to this object's own documents, not new ones.
    Preview.Header = &m_header;
    Preview.Footer = &m_footer;
    Preview.Execute();
}
