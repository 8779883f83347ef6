// Calculates a multi-addition worksheet of 500 additions end to end (Calcular's currency choice,
// the calculation, the summary grid and every item's Siscomex share) and reports the time per run
// and per 100 additions, and the heap allocations of one run.

#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Formatos.h"

#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

namespace {
// Raised by the replaced operator new below, so it counts what goes through plain new in the whole
// program. Memory taken straight from malloc does not pass here. Atomic because an allocation may
// come from any thread.
std::atomic<long> alocacoes{0};
}

void *operator new(std::size_t tamanho)
{
    ++alocacoes;
    // malloc(0) may return null, which would look like a failure here; asking for one byte keeps
    // new's promise of a usable pointer for size zero.
    if (void *p = std::malloc(tamanho ? tamanho : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

// The compiler may pick this sized form instead of the one above, so both must free with the
// counterpart of malloc.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace calculo;

namespace {

constexpr int adicoes = 500;

EntradaPlanilha planilha()
{
    EntradaPlanilha p;
    // The FOB value is only a start: main replaces it with the sum of the items' FOB.
    p.fob = {500 * 1000.0, QStringLiteral("220"), 5.1234567};
    p.frete = {12000, QStringLiteral("978"), 5.9876543};
    p.seguro = {0.5, QStringLiteral("220"), 5.1234567};
    p.modoSeguro = ModoSeguro::PercentualFobFrete;
    p.capatazia = {3500, QStringLiteral("790"), 1};
    p.pesoTotal = 500 * 12.5;
    p.taxaArmazenagem = 0.42;
    p.transporte = Transporte::Maritimo;
    p.outrasDespesasAfrmm = 35;
    p.incide = {true, true, true, true, true, true, true, true};
    p.despesasAduaneiras = 1234.56;
    // With 500 additions this gives 786.54 + 3.86 * 450 = 2523.54.
    p.siscomex = 786.54 + 3.86 * (adicoes - 50);
    p.cotacaoUsd = 5.1234567;
    p.debitosBr = {1500, 320.45, 99.9};
    return p;
}

std::vector<Adicao> itens()
{
    std::vector<Adicao> itens(adicoes);
    for (int i = 0; i < adicoes; ++i) {
        Adicao &a = itens[i];
        a.peso = 12.5;
        // Runs from 200 (i = 14: 500 + 0 - 400 + 100) to 2100 (i = 20: 500 + 1500 - 0 + 100), so
        // no item has a zero or negative FOB.
        a.valorFob = 500 + (i % 7) * 250 - (i % 5) * 100 + 100;
        a.qtde = 1 + i % 10;
        // The IPI type and the agreement below both follow i % 5, so a given type meets just one
        // agreement.
        const auto tipo = static_cast<TipoTributo>(i % 5);
        a.ii = {TipoTributo::AliquotaTec, 14 - i % 4, 14 - i % 4};
        a.ipi = {tipo, 10, 10};
        a.pis = {TipoTributo::AliquotaTec, 2.1, 2.1};
        a.cofins = {TipoTributo::AliquotaTec, 9.65, 9.65};
        // Every ninth item from the first is immune: 56 of the 500.
        a.icms = {i % 9 ? TipoIcms::Aliquota : TipoIcms::Imunidade, 18};
        a.acordo = static_cast<Acordo>(i % 5);
        a.margem = i % 5 == 4 ? 2 : 20;
        a.multaBr = i % 11 ? 0 : 12.34;
    }
    // Keep the shipment FOB equal to the items' FOB, as a real worksheet has it.
    return itens;
}

// Adds up figures from each step so that none of the work can be dropped as unused, and makes the
// Siscomex share of each item part of the timed run.
double somaTotais(const ResultadoPlanilha &r, const ResumoPlanilha &s, const EntradaPlanilha &p)
{
    double soma = s.quadro.total.br;
    for (const ItemCalculado &item : r.itens)
        soma += item.totalItem.br + parcelaSiscomex(p, item.cif.br).br;
    return soma;
}

} // namespace

int main()
{
    EntradaPlanilha p = planilha();
    const std::vector<Adicao> adicoesDaPlanilha = itens();
    double fob = 0;
    for (const Adicao &a : adicoesDaPlanilha)
        fob += a.valorFob;
    p.fob.valor = fob;

    auto calcula = [&] {
        const MoedaMe me = escolheMoedaMe(p.fob, p.frete, p.seguro, p.capatazia, p.modoSeguro);
        // A copy, so that the chosen currency never reaches p and each run starts from the same
        // input; its cost is part of the run.
        EntradaPlanilha comMoeda = p;
        comMoeda.swift = me.codigo;
        comMoeda.cotacaoMe = me.cotacao;
        const ResultadoPlanilha r = calculoPlanilha(comMoeda, adicoesDaPlanilha);
        const ResumoPlanilha s = resumo(comMoeda, r);
        return somaTotais(r, s, comMoeda);
    };

    QTextStream out(stdout);
    // Read right around one call, before tempos reserves its memory, so the benchmark's own list
    // is not counted.
    const long antes = alocacoes;
    // volatile forces the result to be stored, which keeps the compiler from removing the call.
    volatile double total = calcula();
    const long porExecucao = alocacoes - antes;

    constexpr int execucoes = 2000;
    std::vector<double> tempos;
    tempos.reserve(execucoes);
    for (int i = 0; i < execucoes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        total = calcula();
        const auto fim = std::chrono::steady_clock::now();
        tempos.push_back(std::chrono::duration<double, std::micro>(fim - inicio).count());
    }
    std::sort(tempos.begin(), tempos.end());
    // The list must be sorted first: of 2000 times this takes index 1000, and the p95 below takes
    // index 1900.
    const double mediana = tempos[tempos.size() / 2];

    out << "worksheet of " << adicoes << " additions, " << execucoes << " runs\n"
        << "  median " << mediana << " us per worksheet, " << mediana * 100 / adicoes
        << " us per 100 additions (min " << tempos.front() << " us, p95 "
        << tempos[tempos.size() * 95 / 100] << " us)\n"
        << "  heap allocations per worksheet: " << porExecucao << "\n"
        << "  grand total " << textoValor(total) << "\n";
    return 0;
}
