/*
 * Builds the printable form of a note and sends it to the preview or to mail. Documento fills
 * three documents owned by the object (body, header and footer), and both Imprimir and Enviar
 * start from it. Each call clears and refills them, so one object serves many notes but only one
 * at a time. Aguarde covers the slow part with a wait window and cursor.
 */
#include "browser/ImpressaoNotas.h"

#include "browser/ClassificacaoTEC.h"
#include "common/DataModuleEmail.h"
#include "common/RelatorioHelper.h"
#include "common/WPPrvFrm.h"
#include "common/aguarde.h"
#include "platform/Error.h"
#include "platform/richtext/PagedDocument.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// Left and right margins of the printed notes: 700 twips.
constexpr double MargemMm = 700.0 / 1440.0 * 25.4;

// 700 twips are about 12.35 mm. Only the left and right margins are set; the rest keeps the
// defaults of PageSetup.
PageSetup pagina()
{
    PageSetup setup;
    setup.marginsMm.setLeft(MargemMm);
    setup.marginsMm.setRight(MargemMm);
    return setup;
}

} // namespace

Aguarde::Aguarde(QWidget *parent, const QString &texto)
{
    auto janela = std::make_unique<TFormAguarde>(parent);
    janela->SetTexto(texto);
    janela->show();
    m_janela = std::move(janela);
    // The cursor is set last: if creating the window throws, the destructor does not run, and no
    // wait cursor is left behind.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void Aguarde::SetTexto(const QString &texto)
{
    // The cast holds because only the constructor sets m_janela, and to a TFormAguarde.
    static_cast<TFormAguarde *>(m_janela.get())->SetTexto(texto);
}

Aguarde::~Aguarde()
{
    QGuiApplication::restoreOverrideCursor();
    m_janela->close();
}

ImpressaoNotas::ImpressaoNotas()
    : m_RichEdit3(std::make_unique<QTextEdit>()), m_cabecalho(std::make_unique<QTextDocument>()),
      m_rodape(std::make_unique<QTextDocument>())
{}

ImpressaoNotas::~ImpressaoNotas() = default;

std::unique_ptr<PagedDocument> ImpressaoNotas::Documento(Connection &connection,
                                                         const QTextEdit &origem,
                                                         const QString &titulo,
                                                         const Dataset *linha)
{
    m_RichEdit3->clear();
    m_cabecalho->clear();
    m_rodape->clear();
    const QTextCursor selecao = origem.textCursor();
    QTextCursor destino(m_RichEdit3->document());
    destino.insertFragment(selecao.hasSelection() ? selecao.selection()
                                                  : QTextDocumentFragment(origem.document()));
    // Inserting the text pushed the editor's own cursor to the end. It goes back to the start
    // before the helpers receive the editor, as the classification belongs above the text.
    m_RichEdit3->moveCursor(QTextCursor::Start);

    RelatorioHelper::Editor editor{m_RichEdit3.get(), m_cabecalho.get(), m_rodape.get()};
    RelatorioHelper::InserirCabecalho(connection, titulo, editor, NumeraPaginas);
    if (linha)
        InserirClassificacao(connection, editor, *linha);
    RelatorioHelper::InserirRodape(connection, editor);
    return std::make_unique<PagedDocument>(*m_RichEdit3->document(), m_cabecalho.get(),
                                           m_rodape.get(), pagina());
}

void ImpressaoNotas::Imprimir(QWidget *parent, Connection &connection, const QTextEdit &origem,
                              const QString &titulo, const Dataset *linha, bool aguarde)
{
    {
        // The wait window lives only in this block, so it is gone before the modal preview opens.
        std::unique_ptr<Aguarde> espera;
        if (aguarde)
            espera = std::make_unique<Aguarde>(parent, QStringLiteral("Processando relatório"));
        // The returned pages are dropped: the call is made to fill the three documents, which the
        // preview receives below.
        Documento(connection, origem, titulo, linha);
    }
    TWPPreviewDlg WPPreviewDlg(parent);
    WPPreviewDlg.EditBox = m_RichEdit3.get();
    WPPreviewDlg.Header = m_cabecalho.get();
    WPPreviewDlg.Footer = m_rodape.get();
    WPPreviewDlg.Page = pagina();
    WPPreviewDlg.WindowState = Qt::WindowMaximized;
    WPPreviewDlg.ZoomMode = wpPvFullPage;
    WPPreviewDlg.Modal = true;
    WPPreviewDlg.Execute();
}

void ImpressaoNotas::Enviar(QWidget *parent, Connection &connection, const QTextEdit &origem,
                            const QString &titulo, const Dataset *linha, bool comAssunto)
{
    Aguarde espera(parent, QStringLiteral("Processando email"));
    const auto documento = Documento(connection, origem, titulo, linha);
    if (!DMEmail)
        throw TecError(QStringLiteral("O módulo de e-mail não está disponível."));
    // The subject is set in both cases, as DMEmail is shared: without `comAssunto` an empty one
    // replaces whatever was there.
    DMEmail->Setsubject(comAssunto ? QStringLiteral("[TEC] - ") + titulo : QString());
    DMEmail->EnviaEmail(*documento);
}
