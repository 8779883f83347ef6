#pragma once

#include "browser/FaixaDePosicoes.h"
#include "common/WPPrvFrm.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TRelTEC;
}
namespace report {
class PageStore;
}
namespace AnaliticoTEC {
struct Documento;
}
class QAbstractItemModel;
class QLineEdit;
class QTextDocument;
class Tdm1;

// The TEC report window: prints or mails the current position, a range or a list of
// positions, or the analytic report of the current position. Opened modally by the main
// window's print and mail commands; in mail mode (`Tdm1::ModoEmail`) it mails instead.
class TRelTEC : public QDialog
{
    Q_OBJECT
public:
    explicit TRelTEC(Tdm1 &dm, QWidget *parent = nullptr);
    ~TRelTEC() override;

    // The rich-text preview of the current position and the analytic report.
    TWPPreviewDlg WPPreviewDlg;

    // Shows a prepared band report in the print preview, maximized and fitted to the page,
    // unless replaced (tests put a recorder in its place). Returns the previous one.
    using PreviewBanda =
        std::function<void(std::shared_ptr<const report::PageStore> pages, QWidget *parent)>;
    static PreviewBanda SetPreviewBanda(PreviewBanda preview);
    // `linhas`, when the report lists its rows as a table, lets the preview save them as files;
    // `titulo` names them (the report's title when empty) and captions the preview.
    static void MostraPreviewBanda(std::shared_ptr<const report::PageStore> pages, QWidget *parent,
                                   const QAbstractItemModel *linhas = nullptr,
                                   const QString &titulo = {});

    // The position-box rule of Edit1, Edit2 and Edit3: Backspace takes the last character, a
    // digit is appended (a "." before it after 4 or 7 characters, nothing past 10). Any other
    // key leaves the text as it is.
    static QString organiza(const QString &texto, int key, const QString &digitado);

public slots:
    void AtualCheckClick();
    void posicaoClick();
    void RadioListaClick();
    void rbAnaliticoClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void btnTodasClick();
    void btnNenhumaClick();

    // While a report is prepared: "&Cancela", Esc and the close box stop it instead.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Escolha
    {
        Analitico,
        Atual,
        Intervalo,
        Lista
    };
    void escolhe(Escolha escolha);
    void imprime();
    // The progress bar at `parte` (0 to 1) of the report; the window answers meanwhile. False
    // once the user has cancelled.
    bool avanca(double parte);
    // While a report is prepared only "&Cancela" is usable.
    void preparando(bool sim);
    // Lays out the pages, then, unless the user cancelled, previews or mails them; `pronto`
    // gives the window back and says whether to go on.
    void imprimeBanda(const QList<QVariantMap> &linhas, const std::function<bool()> &pronto);
    void imprimeTexto(const QTextDocument &corpo, const QString &tituloDocumento);

    std::unique_ptr<Ui::TRelTEC> ui;
    std::unique_ptr<FaixaDePosicoes> m_faixa;
    Tdm1 &m_dm;
    bool m_modoEmail;
    Escolha m_escolha = Escolha::Atual;
    bool m_preparando = false;
    bool m_cancelado = false;
    QString m_titulo;
    // The last rich-text report, kept while its preview shows it.
    std::unique_ptr<AnaliticoTEC::Documento> m_documento;
};
