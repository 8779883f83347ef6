#pragma once

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class FormLegislacao;
}
class ImpressaoNotas;
class PagedDocument;
class Tdm1;

// The legislation texts by topic, or, as the regional ICMS view, the ICMS texts by state: the
// texts of the chosen entry listed by title, one shown read-only, with find, print and mail.
class TFormLegislacao : public QDialog
{
    Q_OBJECT
public:
    // The view as its opener sets it (the window's tag): legislation, or regional ICMS.
    static constexpr int TagLegislacao = 0;
    static constexpr int TagICMSRegional = 999;

    explicit TFormLegislacao(Tdm1 &dm, QWidget *parent = nullptr);
    ~TFormLegislacao() override;

    // The regional ICMS view: heading "ICMS Regional", the list headed "Estado", tag 999.
    void ICMSRegional();
    int Tag() const { return m_tag; }

    // The topics (system row 3, one per line) or the states, sorted.
    QStringList Topicos() const;
    // Loads the titles of the chosen topic or state.
    void FiltraSQL();
    // The document that prints: the selection of the viewer, else the whole text, under the
    // report header and footer with the window's heading.
    std::unique_ptr<PagedDocument> DocumentoImpressao();

public slots:
    void btnLocalizarClick();
    void btnImprimirClick();
    void btnEmailClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    struct Texto
    {
        QString titulo;
        QString descricao;
    };

    void mostraAtual();
    bool protegido(const std::function<void()> &acao);

    std::unique_ptr<Ui::FormLegislacao> ui;
    Tdm1 &m_dm;
    std::unique_ptr<ImpressaoNotas> m_impressao;
    QList<Texto> m_textos;
    int m_tag = TagLegislacao;
    bool m_mostrado = false;
    bool m_preenchendo = false;
};
