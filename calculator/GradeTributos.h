#pragma once

#include "calculator/OpcoesTributo.h"
#include "calculator/calculo/Calculo.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class CampoValor;
class Dataset;
class QButtonGroup;
class QComboBox;
class QLabel;

// The tax grid of an addition (II, IPI, PIS, COFINS and ICMS, with the agreement and its
// margin), on the single-addition window and on the addition entry form: how its controls react,
// what the tariff line of a new NCM puts into them, and what they store in the addition's row.
//
// A value box shown red holds a rate the tariff does not supply: the user must type or confirm
// it (leaving the box does), and until then the tax has no rate for a calculation and the
// addition cannot be saved.
class GradeTributos : public QObject
{
    Q_OBJECT
public:
    struct Linha
    {
        OpcoesTributo::Imposto imposto;
        QLabel *tec;         // the tariff's text
        QComboBox *tipo;     // the calculation type
        CampoValor *valor;   // the value the type asks for
        CampoValor *espelho; // the hidden rate in force
        const char *sufixo;  // II, IPI, PIS, COFINS: the columns TEC…, TIPO…, PERC…
    };
    struct Icms
    {
        QLabel *tec;
        QComboBox *tipo;
        CampoValor *valor;
    };
    struct Acordo
    {
        QButtonGroup *grupo; // "Nenhum", "ALADI", "MERCOSUL", "SGPC", "GATT/OMC"
        CampoValor *margem;
        QLabel *rotulo;
    };
    // Runs a handler so that no error escapes it (the window shows it).
    using Protege = std::function<void(const std::function<void()> &)>;

    // `item` gives the addition's row the handlers write into; none while the form has no
    // addition to write.
    GradeTributos(OpcoesTributo::Forma forma, const std::array<Linha, 4> &linhas, Icms icms,
                  Acordo acordo, std::function<Dataset *()> item, Protege protege, QObject *parent);

    const std::array<Linha, 4> &linhas() const { return m_linhas; }

    // Handlers of the grid's controls; connected by the constructor.
    void TipoChange(const Linha &linha);
    void TipoExit(const Linha &linha);
    void ValorExit(const Linha &linha);
    void tipoICMSChange();
    void tipoICMSExit();
    void ValorIcmsExit();
    void ACORDOSClick();

    // A new NCM code: the tariff texts "0,00", every value 0; the single-addition window also
    // puts the types back to the tariff's rate.
    void limpa(bool tiposIniciais);
    // The tariff texts of II and IPI back to "0,00" (a code that was not found).
    void limpaTec();

    // The taxes of a tariff line, as the NCM lookup sets them and writes them into the item row
    // (not posted). `linha` is the chosen line of table tec. `convergencia` gives the current
    // year's convergence rate of a code: nothing when the code has no row, an empty text when
    // the year has none. A rate text that is no number is a rate the user must type.
    using Convergencia = std::function<std::optional<QString>(const QString &conv)>;
    void preencheDaTarifa(const Dataset &linha, const Convergencia &convergencia, Dataset &item);
    // The II and IPI of a line chosen in the tariff search, before the lookup fills the rest.
    void mostraIIeIPI(double ii, double ipi);

    // A stored addition into the grid (types without running their handlers).
    void carrega(const Dataset &item);
    // The grid into the item row, PERC… holding the figure each tax is computed with (not
    // posted). `aliquotas`, when given, are the figures a calculation used.
    void grava(Dataset &item, const std::optional<calculo::AliquotasUsadas> &aliquotas = {}) const;

    // A save's move of the caret before its checks, so that the box it leaves finishes its
    // edit: a red rate left there untyped stays red, and the save asks for it.
    void antesDeConferir(const std::function<void()> &moveFoco);

    bool algumVermelho() const;
    // The saves' check: no red rate is left to confirm. Tells the user when one is; false then.
    bool confereVermelhos(QWidget *janela) const;
    static bool vermelho(const CampoValor *campo);
    void pintaVermelho(CampoValor *campo, bool vermelho);

    // The taxes as the calculation takes them: a red box is no rate.
    calculo::Tributo tributo(const Linha &linha) const;
    calculo::Icms icms() const;
    calculo::Acordo acordo() const;
    double margem() const;

private:
    void estadoDoValor(const Linha &linha);
    void ajustaIcms();
    void digitaValor(CampoValor *valor);
    void confirma(CampoValor *campo);

    std::array<Linha, 4> m_linhas;
    Icms m_icms;
    Acordo m_acordo;
    std::function<Dataset *()> m_item;
    Protege m_protege;
    bool m_gravando = false;
};
