#pragma once

#include "calculator/FormasPlanilha.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Formatos.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class Dataset;
class QTextDocument;
class TdmCalculo;

// One row of a working table as it stood when it was read; fields by name without regard to
// case, a missing or NULL field reading as 0 or an empty text.
class Linha
{
public:
    Linha() = default;
    explicit Linha(const QVariantMap &campos);
    static Linha de(const Dataset &dataset);

    QVariant valor(const QString &campo) const { return m_campos.value(campo.toLower()); }
    double num(const QString &campo) const;
    int inteiro(const QString &campo) const;
    QString texto(const QString &campo) const;
    bool nulo(const QString &campo) const { return valor(campo).isNull(); }
    // A figure in its three columns: "FOB" reads FOBBR, FOBUSD and FOBME.
    calculo::Valor valores(const QString &prefixo) const;
    // The fields for a report's row source.
    QVariantMap campos() const;
    void define(const QString &campo, const QVariant &v) { m_campos.insert(campo.toLower(), v); }

private:
    QHash<QString, QVariant> m_campos; // lower-case name -> value
};

// What the printed estimates and the spreadsheet exports show of a worksheet: its working rows
// right after a calculation, and the figures that calculation left for the summary.
struct DadosEstimativa
{
    TipoPlanilha tipo = TipoPlanilha::AdicaoUnica;
    Linha cabecalho;
    QList<Linha> itens;     // in addition order
    QList<Linha> debitos;   // as the worksheet lists them
    QString descricaoDolar; // the currency table's name of "220"
    QString descricaoMe;    // of the other currency (SWIFT); empty when there is none
    QString rodape;         // the installation's footer text
    // A multi-addition worksheet's calculation: the summary page's grid and what the Siscomex
    // share of each addition is computed from.
    calculo::EntradaPlanilha entrada;
    calculo::ResumoPlanilha resumo;
    calculo::Separadores separadores; // the user's regional settings

    // The sum of an item column over the additions (the worksheet's totals query).
    double soma(const QString &coluna) const;
    double somaDebitos(const QString &coluna) const;
    // The header's other currency, empty for none.
    QString swift() const { return cabecalho.texto(QStringLiteral("SWIFT")).trimmed(); }
    bool cifCapatazia() const { return cabecalho.inteiro(QStringLiteral("CPT")) == 1; }
    // The item's share of the Siscomex fee (its _SISCOMEX fields).
    calculo::Valor parcelaSiscomex(const Linha &item) const;

    QString valor(double v) const { return calculo::textoValor(v, separadores); }
    QString cotacao(double v) const { return calculo::textoCotacao(v, separadores); }
    QString percentual(double v, double total) const
    {
        return calculo::textoPercentual(v, total, separadores);
    }
};

// A value in a foreign currency: divided by its rate only when the rate is above 0, else 0.
inline double PorCotacao(double valor, double cotacao)
{
    return cotacao > 0 ? valor / cotacao : 0;
}

// Calculates the open worksheet of this station as its window's Calcular does and reads what
// the estimates and exports show. The window has put what it shows into the working rows
// first. A calculation that does not run is a TecError with the reason for the user, so that
// nothing is printed, mailed or exported with figures of an earlier one; so is a database
// failure.
DadosEstimativa CalculaEstimativa(TdmCalculo &dm, TipoPlanilha tipo);

// The installation's footer text (row "2" of table system), read at its first use in the
// program's run and kept.
QString RodapeEstimativa(TdmCalculo &dm);
// The same text read again now.
QString LeRodape(TdmCalculo &dm);

// A stored text (an addition's description, the comments) as a document: RTF when it is
// RTF, else plain text.
std::shared_ptr<QTextDocument> DocumentoDeTexto(const QString &texto, double pontos);
