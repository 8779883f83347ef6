/*
 * Decides how tariff lines look and read, from their kind and a few column values. These are free
 * functions without state: each result depends on the arguments alone.
 */
#include "browser/GradeTEC.h"

bool PosicaoVisivel(int tipo)
{
    switch (tipo) {
    case 0:
    case 30:
    case 40:
    case 41:
    case 42:
    case 50:
        return false;
    default:
        return true;
    }
}

// Kinds 41 and 42 are among those that get no font of their own, while 2, 3, 30 and 43 are set to
// regular black explicitly.
std::optional<FonteLinha> FonteDescricao(int tipo)
{
    switch (tipo) {
    case 0:
        return FonteLinha{true, Qt::red};
    case 1:
        return FonteLinha{true, QColor(128, 0, 0)};
    case 2:
    case 3:
    case 30:
    case 43:
        return FonteLinha{false, Qt::black};
    case 40:
        return FonteLinha{true, CorGatt()};
    case 50:
        return FonteLinha{true, Qt::blue};
    default:
        return std::nullopt;
    }
}

void FonteDaEscolha(int tipo, int azul, QFont &fonte, QColor &cor)
{
    // `azul` is tested first and so wins over the fixed kinds: with azul = 1, a line of kind 1 is
    // blue, not maroon.
    if (tipo == azul) {
        fonte.setBold(true);
        cor = Qt::blue;
        return;
    }
    switch (tipo) {
    case 0:
        fonte.setBold(true);
        cor = Qt::red;
        break;
    case 1:
        fonte.setBold(true);
        cor = QColor(0x80, 0, 0);
        break;
    case 2:
    case 3:
    case 43:
        fonte.setBold(false);
        cor = Qt::black;
        break;
    default:
        break;
    }
}

QString TipoEx(int tipo)
{
    switch (tipo) {
    case 30:
        return QStringLiteral("OUTROS");
    case 40:
        return QStringLiteral("GATT");
    case 41:
        return QStringLiteral("IPI");
    case 42:
        return QStringLiteral("II");
    default:
        return {};
    }
}

QString NaladiTexto(const QString &posicao, const QString &naladi)
{
    // Position "8471.30.12" with code "90" gives "8471.30.90". An empty code, or one of three or
    // more characters, is returned unchanged.
    if (naladi.size() == 1 || naladi.size() == 2)
        return posicao.left(7) + QLatin1Char('.') + naladi;
    return naladi;
}

QString NaladiImpressa(const QString &posicao, const QString &naladi)
{
    return naladi.size() == 2 ? NaladiTexto(posicao, naladi) : naladi;
}

QString ColunaAnoConv(const QDate &hoje)
{
    return QLatin1Char('x') +
           QString::number(hoje.year()).rightJustified(4, QLatin1Char('0')).mid(1, 3);
}

QString TextoII(const QString &ii, const QString &conv, const std::optional<QString> &valorAno,
                const QString &obsex)
{
    if (conv.isEmpty() || !valorAno)
        return ii;
    // A rate of blanks alone counts as empty and gives way to `obsex`; any other is returned
    // untrimmed.
    return valorAno->trimmed().isEmpty() ? obsex : *valorAno;
}
