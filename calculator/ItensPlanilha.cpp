/*
 * Decides whether a worksheet has room for another addition and whether a typed FOB or weight
 * still fits, and words the result for the forms. Most functions work purely on the figures passed
 * in, so the answers are as current as the sums and row counts the caller read beforehand. The two
 * that write to the database each send a single UPDATE limited to one client, station and
 * worksheet.
 */
#include "calculator/ItensPlanilha.h"

#include "calculator/calculo/Arredondamento.h"
#include "platform/dataset/Connection.h"

#include <QLocale>

namespace ItensPlanilha {

QString TextoAdicao(int numero)
{
    const QString digitos = QString::number(numero);
    // left() past the end returns the whole "0000", so one digit gets four zeros and not five. The
    // max keeps the count from going negative at seven digits or more, where left() would also
    // return all four zeros.
    return QStringLiteral("0000").left(std::max<qsizetype>(0, 6 - digitos.size())) + digitos;
}

bool PodeAdicionar(int linhas, int totalAdicoes)
{
    return linhas < totalAdicoes;
}

bool FobAlcancado(double fobPlanilha, double fobAdicoes)
{
    // A sum above the worksheet's FOB gives a negative difference and so counts as reached too.
    return fobPlanilha - fobAdicoes < calculo::toleranciaValor;
}

std::optional<Recusa> ConfereNovaAdicao(double fobPlanilha, double pesoPlanilha, int totalAdicoes,
                                        double fobAdicoes, int linhas, int qtdeAdicao)
{
    using C = Recusa::Campo;
    // Tested before FobAlcancado, which would also hold for a zero FOB and answer with the general
    // refusal instead of sending the user to the FOB field.
    if (fobPlanilha == 0)
        return Recusa{QStringLiteral("Valor FOB Não Preenchido!"), C::Fob};
    if (pesoPlanilha == 0)
        return Recusa{QStringLiteral("Valor PESO Não Preenchido!"), C::Peso};
    if (totalAdicoes < 1)
        return Recusa{QStringLiteral("Total de Adições Não Preenchido!"), C::Adicoes};
    const QString naoEPossivel = QStringLiteral("Não é possível efetuar nova adição!");
    if (FobAlcancado(fobPlanilha, fobAdicoes))
        return Recusa{naoEPossivel, C::Nenhum};
    // `linhas` counts the additions already there: with 3 of 3 present the fourth is refused.
    if (linhas >= qtdeAdicao)
        return Recusa{
            QStringLiteral("Desculpe,\rEsta Adição é apenas de %1 itens.\r").arg(qtdeAdicao) +
                naoEPossivel,
            C::Nenhum};
    return std::nullopt;
}

double Parcial(double somaAdicoes, double digitado, double armazenado)
{
    // The sum still contains the old value of the addition being changed, so that is taken out:
    // 150 stored, 50 of it changed to 70, gives 150 + 70 - 50 = 170.
    return calculo::soma({somaAdicoes, digitado, -armazenado});
}

bool FobExcede(double fobPlanilha, double fobParcial)
{
    return fobParcial > fobPlanilha + calculo::toleranciaValor;
}

bool PesoExcede(double pesoPlanilha, double pesoParcial)
{
    return pesoParcial > pesoPlanilha + calculo::toleranciaValor;
}

bool OfereceProxima(double fobPlanilha, double fobAdicoes, int linhas, int qtdeAdicao)
{
    return !FobAlcancado(fobPlanilha, fobAdicoes) && linhas < qtdeAdicao;
}

Consistencia ConfereConsistencia(double fobPlanilha, double fobAdicoes, double pesoPlanilha,
                                 double pesoAdicoes)
{
    Consistencia c;
    c.fobDifere = !calculo::valorZero(fobPlanilha - fobAdicoes);
    c.pesoDifere = !calculo::valorZero(pesoPlanilha - pesoAdicoes);
    return c;
}

QString TextoSeguro(int seguroVal, double valorSeguro)
{
    // The general format drops trailing zeros, so 2.0 gives "2"; the decimal separator is that of
    // the default locale.
    const QString valor = QLocale().toString(valorSeguro, 'g', 15);
    switch (seguroVal) {
    case 1:
        return (valor + QStringLiteral("% FOB")).toUpper();
    case 2:
        return (valor + QStringLiteral("% FOB + FRETE")).toUpper();
    default:
        return QStringLiteral("VALOR");
    }
}

QString TextoBaseImpostos(bool cifCapatazia)
{
    return cifCapatazia ? QStringLiteral("CIF + CAPATAZIA") : QStringLiteral("CIF");
}

void Renumera(Connection &connection, const QString &cliente, const QString &ip, int planilha)
{
    // The filter is bound twice, for the numbering and for the rows updated. IDs 7, 9 and 12
    // become items 1, 2 and 3, closing the gaps deleted rows leave.
    connection.execute(
        QStringLiteral("UPDATE itematual i JOIN (SELECT ID, ROW_NUMBER() OVER (ORDER BY ID) AS n "
                       "FROM itematual WHERE cliente = ? AND ip = ? AND planilha = ?) r ON i.ID = "
                       "r.ID SET i.ITEM = r.n WHERE i.cliente = ? AND i.ip = ? AND i.planilha = ?"),
        {cliente, ip, planilha, cliente, ip, planilha});
}

void ZeraAdicoes(Connection &connection, const QString &cliente, const QString &ip, int planilha,
                 Zera coluna)
{
    // A column name cannot be a bound parameter, so it is picked from two literals.
    connection.execute(
        QStringLiteral("UPDATE itematual SET %1 = 0 WHERE cliente = ? AND ip = ? AND planilha = ?")
            .arg(coluna == Zera::Fob ? QLatin1String("VALORFOB") : QLatin1String("PESO")),
        {cliente, ip, planilha});
}

} // namespace ItensPlanilha
