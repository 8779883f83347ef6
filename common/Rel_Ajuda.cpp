#include "common/Rel_Ajuda.h"

#include "common/RelatorioHelper.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextEdit>

namespace {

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

TRelAjuda::TRelAjuda(const QSqlDatabase &connection, QObject *owner)
    : QObject(owner), m_connection(connection)
{
    Preview.WindowState = Qt::WindowMaximized;
}

QString TRelAjuda::Rodape(const QSqlDatabase &connection)
{
    if (g_rodape.isEmpty()) {
        QSqlQuery query(connection);
        query.prepare(QStringLiteral("SELECT conteudo FROM system WHERE cod = ?"));
        query.addBindValue(QStringLiteral("2"));
        if (!query.exec())
            throw TecError(query.lastError().text());
        if (query.next())
            g_rodape = query.value(0).toString();
    }
    return g_rodape;
}

void TRelAjuda::PageTituloBeforePrint()
{
    m_header.clear();
    QTextCursor cursor(&m_header);
    RelatorioHelper::InserirImagem(cursor);
    cursor.movePosition(QTextCursor::End);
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
    BandRodapeBeforePrint();
    PageTituloBeforePrint();
    Preview.EditBox = editor;
    Preview.Header = &m_header;
    Preview.Footer = &m_footer;
    Preview.Execute();
}
