#pragma once

#include <QString>
#include <memory>

class Connection;
class Dataset;
class PagedDocument;
class QTextDocument;
class QTextEdit;
class QWidget;

// Print and mail of the note viewers (notes and agreements windows): the viewer's selection,
// else its whole text, under the common page header and footer, optionally with the
// classification table of a tariff line above it, on A4 with margins of 700 twips.
class ImpressaoNotas
{
public:
    ImpressaoNotas();
    ~ImpressaoNotas();
    ImpressaoNotas(const ImpressaoNotas &) = delete;
    ImpressaoNotas &operator=(const ImpressaoNotas &) = delete;

    // `linha`: the tariff dataset at the line whose classification goes on top; nullptr for
    // none. Throws TecError when the header, footer or table cannot be read.
    std::unique_ptr<PagedDocument> Documento(Connection &connection, const QTextEdit &origem,
                                             const QString &titulo, const Dataset *linha);
    // The preview, maximized on the whole page, modal; `aguarde` shows the wait window while
    // the document is built.
    void Imprimir(QWidget *parent, Connection &connection, const QTextEdit &origem,
                  const QString &titulo, const Dataset *linha, bool aguarde = true);
    // Mails the document as PDF with the subject "[TEC] - " + the title, or none.
    void Enviar(QWidget *parent, Connection &connection, const QTextEdit &origem,
                const QString &titulo, const Dataset *linha, bool comAssunto = true);

    QTextEdit *RichEdit3() const { return m_RichEdit3.get(); }

    // Whether the page header numbers the pages ("Página n de N").
    bool NumeraPaginas = true;

private:
    std::unique_ptr<QTextEdit> m_RichEdit3;
    std::unique_ptr<QTextDocument> m_cabecalho;
    std::unique_ptr<QTextDocument> m_rodape;
};

// The wait window of a long command, closed with the normal cursor also when it fails.
class Aguarde
{
public:
    Aguarde(QWidget *parent, const QString &texto);
    ~Aguarde();
    // A new text for the step under way, painted at once.
    void SetTexto(const QString &texto);
    Aguarde(const Aguarde &) = delete;
    Aguarde &operator=(const Aguarde &) = delete;

private:
    std::unique_ptr<QWidget> m_janela;
};
