#include "calculator/calculo/Calculo.h"

#include "calculator/calculo/Formatos.h"

namespace calculo {

const std::array<Quadro::Linha, 23> Quadro::linhas = {{
    {"fob", &Quadro::fob, true},
    {"frete", &Quadro::frete, true},
    {"seguro", &Quadro::seguro, true},
    {"cif", &Quadro::cif, true},
    {"capatazia", &Quadro::capatazia, true},
    {"cifCapatazia", &Quadro::cifCapatazia, true},
    {"baseII", &Quadro::baseII, false},
    {"ii", &Quadro::ii, true},
    {"baseIpi", &Quadro::baseIpi, false},
    {"ipi", &Quadro::ipi, true},
    {"basePisCofins", &Quadro::basePisCofins, false},
    {"pis", &Quadro::pis, true},
    {"cofins", &Quadro::cofins, true},
    {"baseIcms", &Quadro::baseIcms, false},
    {"icms", &Quadro::icms, true},
    {"impostos", &Quadro::impostos, true},
    {"multa", &Quadro::multa, true},
    {"armazenagem", &Quadro::armazenagem, true},
    {"afrmm", &Quadro::afrmm, true},
    {"siscomex", &Quadro::siscomex, true},
    {"despesasAduaneiras", &Quadro::despesasAduaneiras, true},
    {"outrosDebitos", &Quadro::outrosDebitos, true},
    {"total", &Quadro::total, false},
}};

void Quadro::preenchePercentuais()
{
    for (const Linha &linha : linhas) {
        if (linha.temPercentual)
            (this->*linha.valor).perc = percentual((this->*linha.valor).br, total.br);
    }
}

} // namespace calculo
