#pragma once

#include "calculator/RegrasCabecalho.h"
#include "calculator/RegrasMoeda.h"

#include <QObject>
#include <array>
#include <functional>
#include <optional>

class CampoValor;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class TdmCalculo;

// The four amount lines of a worksheet window (FOB, freight, insurance, capatazia) with their
// currencies and rates, the insurance mode and the quotation date, on the single-addition and
// the multi-addition window alike: what a currency code shows and stores, what leaving it
// checks, the currency picker, and the refresh of the lines for a new quotation date. The rules
// are RegrasMoeda's; this is their window side. The rates and codes go into the working header.
class MoedasPlanilha : public QObject
{
    Q_OBJECT
public:
    struct Linha
    {
        RegrasMoeda::Linha qual;
        CampoValor *valor;
        QLineEdit *moeda;
        CampoValor *cotacao;
        QLabel *nome;
        const char *colunaMoeda;
        const char *colunaCotacao;
    };
    // The insurance line's mode buttons ("VALOR", "% FOB", "% FOB + FRETE").
    struct Seguro
    {
        QRadioButton *valor;
        QRadioButton *percentualFob;
        QRadioButton *percentualFobFrete;
    };
    // What each window adds to the shared steps.
    struct Ganchos
    {
        // A line's code was stored in the header (single window: also in its one addition).
        std::function<void(const Linha &, const QString &codigo)> codigoGravado;
        // A line's rate was stored in the header.
        std::function<void(const Linha &)> cotacaoGravada;
        // A line's currency name was shown (the multi-addition window repeats the FOB's).
        std::function<void(const Linha &, const QString &nome)> nomeMostrado;
        // After a line was left, whether its code was found.
        std::function<void(const Linha &, bool achou)> depoisDeSair;
        // The insurance falls back to "VALOR" when FOB and freight come to differ also after a
        // code that was not found (the single-addition window).
        bool seguroAposFalha = false;
    };
    using Protege = std::function<void(const std::function<void()> &)>;

    MoedasPlanilha(TdmCalculo &dm, const std::array<Linha, 4> &linhas, QLineEdit *edtCotacao,
                   Seguro seguro, RegrasCabecalho::Forma forma, Ganchos ganchos, Protege protege,
                   QWidget *janela);

    // The four lines of a worksheet form: both forms name their controls alike.
    template <typename U> static std::array<Linha, 4> Linhas(U &ui)
    {
        using L = RegrasMoeda::Linha;
        return {
            {{L::Fob, ui.valor1, ui.moeda1, ui.cotacao1, ui.lbDescFOB, "MOEDAFOB", "COTACAOFOB"},
             {L::Frete, ui.valor2, ui.moeda2, ui.cotacao2, ui.lbDescFRETE, "MOEDAFRETE",
              "COTACAOFRE"},
             {L::Seguro, ui.ValorSeguro, ui.EDMoeda, ui.EDCotacao, ui.lbDescSEGURO, "MOEDASEGUR",
              "COTACAOSEG"},
             {L::Capatazia, ui.valor3, ui.moeda3, ui.cotacao3, ui.lbDescCAPATAZIA, "MOEDACAPAT",
              "COTACAOCAP"}}};
    }
    // The insurance mode's buttons of a worksheet form.
    template <typename U> static Seguro BotoesSeguro(U &ui)
    {
        return {ui.RadioButton2, ui.RadioButton1, ui.RadioButton3};
    }

    const std::array<Linha, 4> &linhas() const { return m_linhas; }
    const Linha &linha(RegrasMoeda::Linha qual) const { return m_linhas[size_t(qual)]; }

    // The handlers of each line; connected by the constructor.
    void moedaChange(const Linha &linha);
    void moedaExit(const Linha &linha);
    void moedaButtonClick(const Linha &linha);
    void cotacaoChange(const Linha &linha);
    // The insurance mode chosen (any of the three buttons).
    void RadioButton2Click();
    calculo::ModoSeguro modoSeguro() const;

    // The quotation-date text ("dd/mm/yyyy", or "99/99/9999" for typed rates).
    QString dataCotacao() const;
    // The worksheet-wide rates of the working header.
    RegrasMoeda::Cabecalho cabecalho() const;
    // The header's new other currency, when the rule chose one.
    void aplicaMe(const std::optional<RegrasMoeda::Cabecalho> &nova);
    // A code looked up for a quotation-date text; with typed rates a code without a rate is
    // still named when the currency list knows it.
    RegrasMoeda::Cotacao busca(const QString &codigo, const QString &data);
    // Blank currencies are dollars, each set as if typed.
    void moedasEmBranco();
    // The worksheet's other currency as Calcular settles it.
    calculo::MoedaMe moedaMe() const;

    // The quotation-date button: asks, shows the date and typed-rate dialog, looks the dollar
    // up for the new date and refreshes the four lines. False when the user said no or the date
    // has no dollar rate (the earlier date is back and nothing changed).
    bool TrocaDataCotacao(RegrasMoeda::FalhaDigitada falha);

private:
    TdmCalculo &m_dm;
    std::array<Linha, 4> m_linhas;
    QLineEdit *m_edtCotacao;
    Seguro m_seguro;
    RegrasCabecalho::Forma m_forma;
    Ganchos m_ganchos;
    Protege m_protege;
    QWidget *m_janela;
    bool m_mensagemMoeda = false; // a currency message is up: no second one from a handler
};
