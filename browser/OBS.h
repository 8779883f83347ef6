#pragma once

#include "browser/MontarRTF.h"

#include <QDialog>
#include <QString>
#include <memory>

class Dataset;
class DatasetModel;
class SqlDataset;
class ImpressaoNotas;
class PagedDocument;
class QTextDocument;
class QTextEdit;
class QUrl;
class FonteNotas;
namespace Ui {
class FOBS;
}

// The notes window: the rich-text notes behind one rate or treatment of the current tariff line,
// the chapter notes, or the notes of a former rate. Its opener sets the title, the panels and
// the text, shows it modally and frees it; it prints and mails what it shows.
class TFOBS : public QDialog
{
    Q_OBJECT
public:
    explicit TFOBS(FonteNotas &dm, QWidget *parent = nullptr);
    ~TFOBS() override;

    // The header of a former rate, given by the history window (its tag 888).
    struct CabecalhoHistorico
    {
        QString descricao, posicao, ii, ipi, pis, cofins, gatt;
    };
    static constexpr int TagHistorico = 888;
    void SetCabecalhoHistorico(const CabecalhoHistorico &cabecalho);

    // Appends the notes a list names (see NotasTEC::MontarRTF); the viewer is not cleared.
    void MontarRTF(const QString &codes, const QString &field, const QString &table,
                   const QString &keyField = {}, const QString &exclude = {},
                   const QString &include = {},
                   NotasTEC::FormatoLista formato = NotasTEC::ListaTEC);
    void SetSiscomex(bool value) { m_siscomex = value; }

    void SetTitulo(const QString &titulo);
    QString Titulo() const;
    // Which panels the view shows; the print of a view without the header carries no
    // classification table.
    void MostrarPaineis(bool cabecalho, bool convergencia = false, bool botoes = false);
    // The years and rates of the convergence grid, in year order.
    void PreencherConvergencia(const QStringList &anos, const QStringList &valores);
    // The chapter notes, summary and rules print through the second handler (no wait window).
    void UsarImprime2();
    // Which treatment buttons show; the first shown opens the view.
    void MostrarBotoesTratamento(bool anuentes, bool siscomex, bool anvisa, bool mapa);
    void HabilitarBotoesTratamento(const QObject *ativo);

    QTextEdit *RichEdit1() const;

    // The NESH view: the explanatory notes of the position's chapter and heading, listed at
    // the left; false when there are none.
    bool CarregarNesh(const QString &posicao);
    SqlDataset &Query1() { return *m_Query1; }

    // The print and mail document: the selection (else the whole text) under the page header
    // and footer, with the classification table of the line when the header panel shows.
    std::unique_ptr<PagedDocument> DocumentoImpressao();

public slots:
    void SpeedButton6Click();
    void Imprime1();
    void Imprime2();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BtnAnuentesClick();
    void btnSiscomexClick();
    void btnAnvisaClick();
    void btnMapaClick();
    void RichEdit1HyperLinkEvent(const QUrl &link);
    void btnBuscaClick();
    void Query1AfterScroll();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // The convergence grid shows its two rows whole and its years without scrolling.
    void ajustaConvergencia();
    void FormShow();
    void CabecalhoDaLinha();
    void imprime(bool aguarde);
    const Dataset *linhaClassificada();
    void trataFalha(const QString &titulo, const std::exception &erro);
    void CarregarOrgaosAnuentes();
    void notasAnuentes();

    std::unique_ptr<Ui::FOBS> ui;
    FonteNotas &m_dm;
    std::unique_ptr<ImpressaoNotas> m_impressao;
    std::unique_ptr<SqlDataset> m_Query1;
    // Declared after the dataset it shows: the grid loses its model before the rows go.
    std::unique_ptr<DatasetModel> m_modelNesh;
    QString m_posicaoNesh;
    bool m_siscomex = false;
    bool m_imprime2 = false;
    bool m_historico = false;
    bool m_mostrado = false;
    CabecalhoHistorico m_cabecalhoHistorico;
};

// The current instance; openers create one when it holds none and free it after the show.
extern TFOBS *FOBS;
