/*
 * Turns stored worksheet rows into the values a form shows, and opens forms through one function
 * registered at startup, so the caller needs no knowledge of the form classes.
 */
#include "calculator/FormasPlanilha.h"

#include "calculator/RegrasMoeda.h"
#include "platform/dataset/Dataset.h"

namespace {

MostraFormaPlanilha &registrada()
{
    // Created on first use, so registering works whatever the order of static initialization.
    static MostraFormaPlanilha mostra;
    return mostra;
}

QString texto(const Dataset &d, const char *name)
{
    return d.field(QLatin1String(name)).asString();
}

} // namespace

PreenchimentoForma PreencheForma(const Dataset &cabecalho, const Dataset *item)
{
    PreenchimentoForma p;
    p.edtCotacao = RegrasMoeda::textoCotacao(cabecalho.field(QStringLiteral("MOEDA")).asDate());
    const qint64 seguro = cabecalho.field(QStringLiteral("SEGUROVAL")).asInteger();
    // Only 0 to 2 are valid choices; a stored 3 gives -1.
    p.seguro = seguro >= 0 && seguro <= 2 ? int(seguro) : -1;
    const Field cpt = cabecalho.field(QStringLiteral("CPT"));
    // Null or another number leaves Capatazia at its default.
    if (!cpt.isNull() && (cpt.asInteger() == 0 || cpt.asInteger() == 1))
        p.Capatazia = cpt.asInteger() == 1;
    p.edtID = int(cabecalho.field(QStringLiteral("ID")).asInteger());
    p.mComentario = texto(cabecalho, "OBS");
    if (item && !item->isEmpty()) {
        p.TXArmazenagem = item->field(QStringLiteral("ARM")).asFloat();
        p.Memo2 = texto(*item, "TEXTO");
        p.lbUnidade = texto(*item, "UNIDADE");
        p.lbNVE = texto(*item, "NVE");
        p.lbSecex = texto(*item, "SECEX");
    }
    return p;
}

MostraFormaPlanilha RegistraFormaPlanilha(MostraFormaPlanilha mostra)
{
    // The previous function is returned, so a caller can restore it.
    return std::exchange(registrada(), std::move(mostra));
}

bool MostraForma(QWidget *parent, const PedidoForma &pedido)
{
    // Calling an empty std::function would throw.
    if (!registrada())
        return false;
    registrada()(parent, pedido);
    return true;
}
