/*
 * Checks client codes and builds worksheet numbers by joining texts, not by arithmetic.
 * ValidaCliente's result is meant to be the client part given to NumeroPlanilha, whose result
 * CodigoPlanilha then pads; the quotation date rule stands apart from these.
 */
#include "calculator/Numeracao.h"

#include "calculator/Tools.h"
#include "common/ConfigSettings.h"
#include "platform/Error.h"

QString ValidaCliente(const QString &argument)
{
    const QString cliente = argument.trimmed();
    if (cliente.isEmpty())
        return ConfigSettings::kClienteSemCodigo;
    // The length limit keeps toLongLong below from overflowing. Leading zeros pass and are kept in
    // the returned text.
    bool digits = cliente.size() <= 10;
    for (const QChar c : cliente)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits || cliente.toLongLong() > kMaiorCliente)
        throw TecError(QStringLiteral("O código de cliente \"%1\" não pode ser usado: as planilhas "
                                      "são numeradas com códigos de cliente de 0 a %2.")
                           .arg(cliente)
                           .arg(kMaiorCliente));
    return cliente;
}

int NumeroPlanilha(const QString &cliente, qint64 contador)
{
    if (contador < 0 || contador > kMaiorContadorPlanilha)
        throw TecError(QStringLiteral("A numeração de planilhas deste cliente chegou ao fim "
                                      "(%1): uma nova planilha repetiria o número de outra.")
                           .arg(kMaiorContadorPlanilha));
    bool ok = false;
    // Counter 7 of client 12 becomes 00007 and then 1200007; the fixed five digits keep clients'
    // numbers apart.
    const qint64 id =
        (cliente + Direita(QStringLiteral("00000") + QString::number(contador), 5)).toLongLong(&ok);
    // Still needed for client 21474: counter 83647 gives 2147483647, the largest int, and 83648 no
    // longer fits.
    if (!ok || id > std::numeric_limits<int>::max())
        throw TecError(
            QStringLiteral("O código de cliente \"%1\" é longo demais para numerar planilhas.")
                .arg(cliente));
    return int(id);
}

QString CodigoPlanilha(int id)
{
    return Direita(QStringLiteral("0000000000") + QString::number(id), 10);
}

QDate DataCotacaoNova(const QDate &hoje, const QDate &ultimoDtFim)
{
    // With a period ending on the 10th, the 12th gives the 10th and the 8th gives the 8th.
    return ultimoDtFim.isValid() && hoje >= ultimoDtFim ? ultimoDtFim : hoje;
}
