// Texts the user types and the programs parse: NCM codes key by key, search words (description,
// index and NESH searches), rates and amounts, dates and numbers in fields, the calculator's
// keys, and the client code Velmora passes to Dravik on its command line.
#include "FuzzSupport.h"
#include "browser/BuscaIndice.h"
#include "browser/BuscarNCMHelper.h"
#include "browser/Calculadora.h"
#include "browser/MontarRTF.h"
#include "browser/UnitDMMoedas.h"
#include "browser/uHistoricos.h"
#include "calculator/Numeracao.h"
#include "calculator/calculo/Formatos.h"
#include "common/RTFTools.h"
#include "platform/dataset/Field.h"

TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));

    QString ncm;
    MaquinaCalculadora calculadora;
    for (const QChar key : text) {
        ncm = TeclaCodigoNCM(ncm, key);
        calculadora.tecla(key);
    }
    (void)calculadora.visor();
    (void)calculadora.operacao();

    for (const bool inteira : {false, true}) {
        (void)ConsultaPorDescricao(text, inteira);
        (void)NotasTEC::PadroesNesh(text, inteira);
        (void)BuscaIndice::SelecionaPosicao(text, inteira);
        (void)BuscaIndice::SelecionaInicio(text, inteira);
        (void)BuscaIndice::SelecionaPalavraInteira(text, inteira);
        (void)BuscaIndice::SelecionaTodas(text, inteira);
    }
    (void)BuscaIndice::LimparCaracteres(text);
    (void)Moedas::PrefixoLike(text);
    (void)NotasTEC::RotuloNesh(text);
    (void)NotasTEC::TextoSimples(text);
    QString semAcentos = text;
    RemoveAcentos(semAcentos);
    (void)Retira(text, 3);

    (void)calculo::aliquotaDeTexto(text);
    const Field field(QStringLiteral("campo"), text);
    fuzz::tryRead([&] { return field.asFloat(); });
    fuzz::tryRead([&] { return field.asInteger(); });
    fuzz::tryRead([&] { return field.asDateTime(); });
    fuzz::tryRead([&] { return ValidaCliente(text); });
    return 0;
}
