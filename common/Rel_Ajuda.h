#pragma once

#include "common/WPPrvFrm.h"

#include <QTextDocument>
#include <memory>

class Connection;
class QTextEdit;

// The print of a help topic: the topic's text with the installation's logo, the title and the
// time of issue above it on every page and the installation's footer text below, shown in the
// rich-text preview for printing or saving as PDF.
class TRelAjuda : public QObject
{
    Q_OBJECT

public:
    explicit TRelAjuda(Connection &connection, QObject *owner = nullptr);

    // The preview; callers may set its window options before Imprimir.
    TWPPreviewDlg Preview;

    // Previews the text of `editor`. Throws TecError when the footer cannot be read.
    void Imprimir(QTextEdit *editor);

    // The pages as Imprimir lays them out.
    std::unique_ptr<PagedDocument> Paginas(const QTextDocument &text);

    // The installation's footer text (row 2 of table system), read once per run of the program;
    // an empty one is read again at each print.
    static QString Rodape(Connection &connection);

private:
    void PageTituloBeforePrint();
    void BandRodapeBeforePrint();

    Connection &m_connection;
    QTextDocument m_header;
    QTextDocument m_footer;
};
