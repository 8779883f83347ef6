/*
 * Describes the summary as a table of rows, each tying a name and a title to a Quadro member. The
 * functions walk that table through member pointers, one to fill percentages and one to find a
 * figure that is infinite or not a number.
 */
#include "calculator/calculo/Calculo.h"

#include "calculator/calculo/Formatos.h"

#include <cmath>

namespace calculo {

// Order matters: the report matches captions and cell texts to these rows by position and draws
// the last one as the total. The flag at the end says whether the row gets a percentage.
const std::array<Quadro::Linha, 23> Quadro::linhas = {{
    {"fob", "FOB", &Quadro::fob, true},
    {"frete", "FRETE", &Quadro::frete, true},
    {"seguro", "SEGURO", &Quadro::seguro, true},
    {"cif", "CIF", &Quadro::cif, true},
    {"capatazia", "CAPATAZIA", &Quadro::capatazia, true},
    {"cifCapatazia", "CIF + CAPATAZIA", &Quadro::cifCapatazia, true},
    {"baseII", "BASE II", &Quadro::baseII, false},
    {"ii", "II", &Quadro::ii, true},
    {"baseIpi", "BASE IPI", &Quadro::baseIpi, false},
    {"ipi", "IPI", &Quadro::ipi, true},
    {"basePisCofins", "BASE PIS E COFINS", &Quadro::basePisCofins, false},
    {"pis", "PIS", &Quadro::pis, true},
    {"cofins", "COFINS", &Quadro::cofins, true},
    {"baseIcms", "BASE ICMS", &Quadro::baseIcms, false},
    {"icms", "ICMS", &Quadro::icms, true},
    {"impostos", "II + IPI + PIS + COFINS + ICMS", &Quadro::impostos, true},
    {"multa", "MULTA", &Quadro::multa, true},
    {"armazenagem", "ARMAZENAGEM", &Quadro::armazenagem, true},
    {"afrmm", "AFRMM", &Quadro::afrmm, true},
    {"siscomex", "SISCOMEX", &Quadro::siscomex, true},
    {"despesasAduaneiras", "DESP. ADUANEIRAS", &Quadro::despesasAduaneiras, true},
    {"outrosDebitos", "OUTROS DÉBITOS", &Quadro::outrosDebitos, true},
    {"total", "TOTAL PLANILHA", &Quadro::total, false},
}};

// total.br and the rows' br must be set before this runs. With a total of 1000, a FOB of 250 gets
// 25. Rows without the flag keep the perc they had.
void Quadro::preenchePercentuais()
{
    for (const Linha &linha : linhas) {
        if (linha.temPercentual)
            (this->*linha.valor).perc = percentual((this->*linha.valor).br, total.br);
    }
}

// Names the first bad currency, reais first, as in "FOB em US$". The percentage is not checked.
std::optional<QString> figuraInvalida(const char *titulo, const Valor &valor)
{
    const std::pair<double, const char *> moedas[] = {
        {valor.br, "em R$"}, {valor.usd, "em US$"}, {valor.me, "na moeda estrangeira"}};
    for (const auto &[v, moeda] : moedas) {
        if (!std::isfinite(v))
            return QString::fromUtf8(titulo) + QLatin1Char(' ') + QLatin1String(moeda);
    }
    return std::nullopt;
}

std::optional<QString> figuraInvalida(const Quadro &quadro)
{
    for (const Quadro::Linha &linha : Quadro::linhas) {
        if (auto f = figuraInvalida(linha.titulo, quadro.*linha.valor))
            return f;
    }
    return std::nullopt;
}

} // namespace calculo
