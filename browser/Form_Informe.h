#pragma once

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class FormInforme;
}
class ImpressaoNotas;
class PagedDocument;
class Tdm1;

// The publisher's bulletins ("INFORME"), listed by year: one shown at a time, read-only, with
// find, print and mail.
class TFormInforme : public QDialog
{
    Q_OBJECT
public:
    // The orders of the list: as stored, by number, by period.
    enum class Ordem
    {
        Cadastro,
        InformeCrescente,
        InformeDecrescente,
        PeriodoCrescente,
        PeriodoDecrescente
    };

    explicit TFormInforme(Tdm1 &dm, QWidget *parent = nullptr);
    ~TFormInforme() override;

    // The years that have bulletins, newest first.
    QStringList Anos() const;
    // Loads the bulletins of a year in an order, and lists them.
    void Selecionar(const QString &ano, Ordem ordem);
    void PreencheGrid1();
    // "INFORME - <number> de <period>" of the bulletin shown.
    QString FormatarTitulo() const;
    // The number of the bulletin shown; 0 when none is.
    int InformeAtual() const;
    // The document that prints: the selection of the viewer, else the whole bulletin, under the
    // report header and footer.
    std::unique_ptr<PagedDocument> DocumentoImpressao();

public slots:
    void btnLocalizarClick();
    void btnImprimirClick();
    void btnEmailClick();
    void sbInformeClick();
    void sbPeriodoClick();
    void sbOrdemClick();
    void cbAnoChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Informe
    {
        int cod = 0;
        QString cabecalho;
        QString descricao;
    };

    void mostraAtual();
    void mostraOrdem();
    bool protegido(const std::function<void()> &acao);

    std::unique_ptr<Ui::FormInforme> ui;
    Tdm1 &m_dm;
    std::unique_ptr<ImpressaoNotas> m_impressao;
    QList<Informe> m_informes;
    int m_atual = -1;
    Ordem m_ordem = Ordem::InformeDecrescente;
    bool m_mostrado = false;
    bool m_preenchendo = false;
};
