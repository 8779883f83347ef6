"""The worksheet calculations recomputed from their rules alone, in exact decimal arithmetic.

Independent of the C++ calculation: every figure is formed here from the inputs as the rules state
them, step by step, with R(x) the money rounding to the centavo, ties to even. Inputs are the JSON
cases the harness reads (tests/calculator/cases), outputs the same flattened figure names.

The rules work in binary floating point; decimals here are exact. The two can only disagree where
a value sits on (or within floating-point noise of) a half centavo, so every rounding records how
close it came: `Conta.empates` counts the roundings a double could have taken the other way.
"""

from decimal import Decimal, ROUND_HALF_EVEN, getcontext
from fractions import Fraction
import math

getcontext().prec = 60

# "decimal": exact decimals, R ties to even on the centavo. "double": the same rules read in
# binary floating point as the worksheets state them (double amounts; R dividing by the double
# nearest 0.01 in 80-bit extended precision, ties to even; sums of rounded amounts of the single
# worksheet formed in extended precision), to settle the half-centavo ties of the first reading.
MODO = "decimal"
ZERO = Decimal(0)
QUARTO = Decimal("0.25")
CENTAVO = Decimal("0.01")
TOLERANCIA = Decimal("0.001")


def usa_modo(modo):
    global MODO, ZERO, QUARTO
    MODO = modo
    ZERO = Decimal(0) if modo == "decimal" else 0.0
    QUARTO = Decimal("0.25") if modo == "decimal" else 0.25


def estendido(x):
    """x (a Fraction) rounded to the 64-bit significand of the x87 extended format."""
    n, d = x.numerator, x.denominator
    if n == 0:
        return Fraction(0)
    negativo = n < 0
    n = abs(n)
    e = n.bit_length() - d.bit_length()
    if (n >> e if e >= 0 else n << -e) < d:
        e -= 1
    # Now 2^e <= n/d < 2^(e+1): keep 64 bits, the leading one included.
    deslocamento = 63 - e
    num, den = (n << deslocamento, d) if deslocamento >= 0 else (n, d << -deslocamento)
    m, resto = divmod(num, den)
    if 2 * resto > den or (2 * resto == den and m & 1):
        m += 1
    r = Fraction(m, 1 << deslocamento) if deslocamento >= 0 else Fraction(m << -deslocamento)
    return -r if negativo else r


def R_double(x):
    """R of a double: divided by the double nearest 0.01 in extended precision, ties to even."""
    q = x / 0.01
    f = q - math.floor(q)
    if abs(f - 0.5) > max(1e-6, abs(q) * 1e-13) and abs(q) < 2.0 ** 50:
        # Far from a half: binary noise cannot change the integer.
        n = math.floor(q) + (1 if f > 0.5 else 0)
    else:
        n = round(estendido(Fraction(x) / CENTESIMO))
    return float(estendido(n * CENTESIMO))


CENTESIMO = Fraction(0.01)


def soma(*parcelas):
    """A sum of rounded amounts: exact in decimals, in extended precision stored as double."""
    if MODO == "decimal":
        return sum(parcelas, ZERO)
    total = Fraction(0)
    for p in parcelas:
        total = estendido(total + Fraction(p))
    return float(total)

REAL, DOLAR = "790", "220"
NCM_VAZIO = "    .  .  "


def D(x):
    """A JSON number (read as its decimal text) or a Decimal."""
    if x is None:
        return None
    if MODO == "double":
        return float(x)
    if isinstance(x, Decimal):
        return x
    return Decimal(str(x))


class Conta:
    """One recomputation: R(x) with a record of the near ties it met."""

    def __init__(self):
        self.empates = 0

    def R(self, x):
        x = D(x)
        if MODO == "double":
            return R_double(x)
        q = x * 100
        frac = abs(q - q.to_integral_value(rounding="ROUND_FLOOR") - Decimal("0.5"))
        if frac <= max(abs(q), Decimal(1)) * Decimal("1e-12"):
            self.empates += 1
        return q.quantize(Decimal(1), rounding=ROUND_HALF_EVEN) * CENTAVO


def nao_zero(valor):
    """An amount that is not zero: amounts within the 0.001 tolerance of 0 count as 0, as every
    comparison of amounts in the worksheets does."""
    return not (-TOLERANCIA < valor < TOLERANCIA)


def div(a, b):
    return a / b if b != 0 else ZERO


# ---- Inputs ----------------------------------------------------------------------------------

class Linha:
    def __init__(self, o):
        self.valor = D(o.get("valor", 0))
        self.moeda = o.get("moeda", "")
        self.cotacao = D(o.get("cotacao", 0))


class Tributo:
    """type: 0 TEC rate, 1 typed rate, 2 total in reais, 3 unit value, 4 immunity."""

    def __init__(self, o):
        self.tipo = o["tipo"]
        if "perc" in o:
            self.tec = self.digitado = D(o["perc"])
        else:
            self.tec = D(o.get("tec"))
            self.digitado = D(o.get("digitado"))

    def falta(self):
        # A rate the tariff does not give and nobody typed: the figure cannot be computed.
        if self.tipo == 0:
            return self.tec is None
        if self.tipo in (1, 2, 3):
            return self.digitado is None
        return False

    def usado(self):
        if self.tipo == 0:
            return self.tec
        if self.tipo in (1, 2, 3):
            return self.digitado
        return None


def incide(o):
    o = o or {}
    return {k: bool(o.get(k, False)) for k in
            ("ii", "ipi", "pis", "cofins", "siscomex", "armazenagem", "afrmm", "outros")}


def embarque(o):
    e = {
        "fob": Linha(o["fob"]), "frete": Linha(o["frete"]), "seguro": Linha(o["seguro"]),
        "capatazia": Linha(o["capatazia"]), "modo": o.get("modoSeguro", 0),
        "cifCap": o.get("cifCapatazia", True), "arm": D(o.get("taxaArmazenagem", 0)),
        "transp": o.get("transporte", 0), "marinha": o.get("marinhaIncide", True),
        "outrasAfrmm": D(o.get("outrasDespesasAfrmm", 0)), "incide": incide(o.get("incide")),
        "desp": D(o.get("despesasAduaneiras", 0)), "siscomex": D(o.get("siscomex", 0)),
        "usd": D(o.get("cotacaoUsd", 0)), "debitos": [D(x) for x in o.get("debitosBr", [])],
    }
    return e


def seguro_bruto(e, fob, frete):
    """Insurance in reais before rounding, by the insurance mode."""
    if e["modo"] == 0:
        return e["seguro"].valor * e["seguro"].cotacao
    if e["modo"] == 1:
        return e["seguro"].valor * fob / 100
    return e["seguro"].valor * (fob + frete) / 100


def parcelas_icms(e_inc, primeiras, ii, ipi, pis, cofins, siscomex, armazenagem, afrmm, outros):
    """The ICMS base's terms: `primeiras` (CIF, capatazia when it counts), then each figure whose
    incidence box is ticked."""
    parcelas = list(primeiras)
    for k, v in (("ii", ii), ("ipi", ipi), ("pis", pis), ("cofins", cofins),
                 ("siscomex", siscomex), ("armazenagem", armazenagem), ("afrmm", afrmm),
                 ("outros", outros)):
        if e_inc[k]:
            parcelas.append(v)
    return parcelas


def situacao(ncm, fob, peso, tributos, icms):
    """Not run without an NCM, a FOB or a weight; refused while a rate is still to be typed."""
    if ncm in ("", NCM_VAZIO) or fob == 0 or peso == 0:
        return "NaoExecutado"
    return situacao_aliquotas(tributos, [icms])


def situacao_aliquotas(tributos, icmss):
    if any(t.falta() for t in tributos) or \
            any(i["tipo"] == 0 and i["aliquota"] is None for i in icmss):
        return "AliquotaADigitar"
    return "Calculado"


def rateia(c, embarque_c, taxa, peso_total, peso, fob, fob_item):
    """An addition's freight and capatazia shares by weight and its insurance share by FOB, worked
    out in the share currency (`embarque_c`: the shipment in it, `taxa`: its rate, None for no
    rate) and brought back to reais."""
    R = c.R
    frete = capatazia = seguro = ZERO
    if taxa is None:
        return frete, capatazia, seguro
    if peso_total != 0:
        frete = R(R(embarque_c["frete"] / peso_total * peso) * taxa)
        capatazia = R(R(embarque_c["capatazia"] / peso_total * peso) * taxa)
    if nao_zero(fob):
        parcela = R(div(embarque_c["seguro"], embarque_c["fob"]) * R(fob_item / taxa))
        seguro = R(parcela * taxa)
    return frete, capatazia, seguro


def moeda_me(e):
    linhas = [e["fob"], e["frete"]]
    if e["modo"] == 0:
        linhas.append(e["seguro"])
    linhas.append(e["capatazia"])
    for l in linhas:
        codigo = l.moeda.strip()
        if codigo and codigo not in (REAL, DOLAR):
            return codigo, l.cotacao
    return "", ZERO


def tributo_aliquota(c, t, base, qtde, acordo=None, margem=ZERO, taxa_antes=False):
    """II, IPI, PIS, COFINS by type; `acordo` only for II. `taxa_antes`: the single worksheet's
    PIS and COFINS, written rate / 100 x base."""
    if t.tipo in (0, 1):
        nominal = t.tec if t.tipo == 0 else t.digitado
        if acordo in (1, 2, 3):
            taxa = nominal - nominal * margem / 100
        elif acordo == 4:
            taxa = margem
        else:
            taxa = nominal
        return taxa / 100 * base if taxa_antes else base * taxa / 100
    if t.tipo == 2:
        return t.digitado
    if t.tipo == 3:
        return t.digitado * qtde
    return ZERO


# ---- Figures ---------------------------------------------------------------------------------

LINHAS_QUADRO = [
    ("fob", True), ("frete", True), ("seguro", True), ("cif", True), ("capatazia", True),
    ("cifCapatazia", True), ("baseII", False), ("ii", True), ("baseIpi", False), ("ipi", True),
    ("basePisCofins", False), ("pis", True), ("cofins", True), ("baseIcms", False), ("icms", True),
    ("impostos", True), ("multa", True), ("armazenagem", True), ("afrmm", True),
    ("siscomex", True), ("despesasAduaneiras", True), ("outrosDebitos", True), ("total", False),
]


def valor(numeros, nome, br=ZERO, usd=ZERO, me=ZERO, perc=None):
    numeros[nome + ".br"] = br
    numeros[nome + ".usd"] = usd
    numeros[nome + ".me"] = me
    if perc is not None:
        numeros[nome + ".perc"] = perc


def quadro(c, numeros, prefixo, q, total_br):
    """q: row -> (br, usd, me); percentages of the rows that have one, of total_br."""
    for nome, tem_perc in LINHAS_QUADRO:
        br, usd, me = q[nome]
        perc = ZERO
        if tem_perc and nao_zero(total_br):
            perc = c.R(br * 100 / total_br)
        valor(numeros, prefixo + nome, br, usd, me, perc)


def aliquotas(numeros, prefixo, tributos, icms):
    for nome, t in zip(("ii", "ipi", "pis", "cofins"), tributos):
        if t.usado() is not None and t.tipo != 4:
            numeros[prefixo + nome] = t.usado()
    if icms["tipo"] == 0 and icms["aliquota"] is not None:
        numeros[prefixo + "icms"] = icms["aliquota"]


def le_icms(o):
    return {"tipo": o["tipo"], "aliquota": D(o.get("aliquota"))}


# ---- Single-addition worksheet ---------------------------------------------------------------

def adicao_unica(o):
    c = Conta()
    e = embarque(o)
    ii, ipi, pis, cof = (Tributo(o[k]) for k in ("ii", "ipi", "pis", "cofins"))
    icms = le_icms(o["icms"])
    qtde = D(o.get("qtde", 0))
    multa = D(o.get("multa", 0))
    acordo, margem = o.get("acordo", 0), D(o.get("margem", 0))
    textos, numeros = {}, {}

    textos["situacao"] = situacao(o.get("ncm", ""), e["fob"].valor, D(o.get("peso", 0)),
                                  (ii, ipi, pis, cof), icms)
    if textos["situacao"] != "Calculado":
        return c, numeros, textos

    swift, me = moeda_me(e)
    usd = e["usd"]
    textos["swift"] = swift
    numeros["cotacaoMe"] = me
    numeros["cotacaoUsd"] = usd

    R = c.R
    fob_raw = e["fob"].valor * e["fob"].cotacao
    fre_raw = e["frete"].valor * e["frete"].cotacao
    fob, fre = R(fob_raw), R(fre_raw)
    seg = R(seguro_bruto(e, fob_raw, fre_raw))
    cap = R(e["capatazia"].valor * e["capatazia"].cotacao)
    cif = soma(fob, fre, seg)
    cifcap = soma(R(cif), R(cap))
    va = R(cifcap) if e["cifCap"] else R(cif)

    vii = R(tributo_aliquota(c, ii, va, qtde, acordo, margem))
    base_ipi = soma(va, vii)
    vipi = R(tributo_aliquota(c, ipi, base_ipi, qtde))
    base_pc = va
    vpis = R(tributo_aliquota(c, pis, base_pc, qtde, taxa_antes=True))
    vcof = R(tributo_aliquota(c, cof, base_pc, qtde, taxa_antes=True))
    sis, desp = e["siscomex"], e["desp"]
    arm = R(e["arm"] * cifcap / 100)
    afrmm = R(e["outrasAfrmm"] + (fre + cap) * QUARTO) \
        if e["transp"] == 1 and e["marinha"] else ZERO
    base_icms = ZERO
    vicms = ZERO
    if icms["tipo"] == 0:
        inc = e["incide"]
        parcelas = parcelas_icms(inc, [cif] + ([cap] if e["cifCap"] else []), vii, vipi, vpis,
                                 vcof, sis, arm, afrmm, desp)
        base_icms = R(soma(*parcelas, multa))
        taxa = icms["aliquota"]
        vicms = taxa * base_icms / (100 - taxa) if 100 - taxa != 0 else ZERO
    vicms = R(vicms)
    impostos = soma(vii, vipi, vpis, vcof, vicms)
    parcelas = [cif, cap, vii, vipi, vpis, vcof, vicms, multa, sis, arm, afrmm, desp]
    total_adicao = soma(*(R(x) for x in parcelas))

    deb_usd, deb_me = [], []
    for br in e["debitos"]:
        deb_usd.append(R(br / usd) if usd != 0 else ZERO)
        deb_me.append(R(br / me) if me != 0 else ZERO)
    deb_br = sum(e["debitos"], ZERO)
    total = soma(total_adicao, deb_br)

    br = dict(fob=fob, frete=fre, seguro=seg, cif=cif, capatazia=cap, cifCapatazia=cifcap,
              baseII=va, ii=vii, baseIpi=base_ipi, ipi=vipi, basePisCofins=base_pc, pis=vpis,
              cofins=vcof, baseIcms=base_icms, icms=vicms, impostos=impostos, multa=multa,
              armazenagem=arm, afrmm=afrmm, siscomex=sis, despesasAduaneiras=desp,
              outrosDebitos=deb_br, total=total)

    def coluna(taxa, debitos):
        if taxa == 0:
            return {k: ZERO for k in br}, ZERO
        v = {}
        for k in ("fob", "frete", "multa", "seguro", "capatazia"):
            v[k] = R(br[k] / taxa)
        v["cif"] = R(soma(v["fob"], v["frete"], v["seguro"]))
        v["cifCapatazia"] = R(soma(v["cif"], v["capatazia"]))
        v["baseII"] = v["cifCapatazia"] if e["cifCap"] else v["cif"]
        v["ii"] = R(br["ii"] / taxa)
        v["baseIpi"] = R(soma(v["baseII"], v["ii"]))
        for k in ("ipi", "siscomex", "despesasAduaneiras", "basePisCofins", "pis", "cofins",
                  "armazenagem", "afrmm", "baseIcms", "icms"):
            v[k] = R(br[k] / taxa)
        v["impostos"] = soma(v["ii"], v["ipi"], v["pis"], v["cofins"], v["icms"])
        tot = soma(*(R(v[k]) for k in ("cif", "capatazia", "ii", "ipi", "pis", "cofins", "icms",
                                       "multa", "siscomex", "armazenagem", "afrmm",
                                       "despesasAduaneiras")))
        soma_deb = soma(*debitos)
        v["outrosDebitos"] = soma_deb
        v["total"] = soma(tot, soma_deb)
        return v, tot

    vu, tot_u = coluna(usd, deb_usd)
    vm, tot_m = coluna(me, deb_me)
    q = {k: (br[k], vu[k], vm[k]) for k in br}
    quadro(c, numeros, "quadro.", q, total)
    valor(numeros, "totalAdicao", total_adicao, tot_u, tot_m)
    for i, (u, m) in enumerate(zip(deb_usd, deb_me)):
        numeros["debitos.%d.usd" % i] = u
        numeros["debitos.%d.me" % i] = m
    aliquotas(numeros, "aliquotas.", (ii, ipi, pis, cof), icms)
    return c, numeros, textos


# ---- Multi-addition worksheet ----------------------------------------------------------------

def planilha(caso):
    c = Conta()
    R = c.R
    o = caso["entrada"]
    e = embarque(o)
    textos, numeros = {}, {}
    swift, me = o.get("swift", ""), D(o.get("cotacaoMe", 0))
    if caso.get("escolheMoedaMe"):
        swift, me = moeda_me(e)
        textos["swift"] = swift
    itens = caso.get("itens", [])
    tribs = [tuple(Tributo(it[k]) for k in ("ii", "ipi", "pis", "cofins")) for it in itens]
    icmss = [le_icms(it["icms"]) for it in itens]
    textos["situacao"] = situacao_aliquotas([t for ts in tribs for t in ts], icmss)
    if textos["situacao"] != "Calculado":
        return c, numeros, textos

    usd = e["usd"]
    me = me if swift else ZERO
    numeros["cotacaoUsd"], numeros["cotacaoMe"] = usd, me

    fob = e["fob"].valor * e["fob"].cotacao
    fre = R(e["frete"].valor * e["frete"].cotacao)
    seg = R(seguro_bruto(e, fob, fre))
    cif = fob + fre + seg
    cap = R(e["capatazia"].valor * e["capatazia"].cotacao)
    cifcap = cif + cap
    baseii = cifcap if e["cifCap"] else cif
    sis, desp = e["siscomex"], e["desp"]
    peso_total = D(o.get("pesoTotal", 0))
    emb = dict(fob=fob, frete=fre, seguro=seg, cif=cif, capatazia=cap, cifCapatazia=cifcap,
               baseII=baseii, siscomex=sis, despesasAduaneiras=desp)
    emb_u = {k: div(v, usd) for k, v in emb.items()}
    emb_m = {k: div(v, me) for k, v in emb.items()}
    for k in emb:
        valor(numeros, k, emb[k], emb_u[k], emb_m[k])

    if me != 0:
        moeda_parcela, emb_c = me, emb_m
    elif usd != 0:
        moeda_parcela, emb_c = usd, emb_u
    else:
        moeda_parcela, emb_c = None, None

    nomes_tot = ("ii", "ipi", "pis", "cofins", "icms", "multa", "armazenagem", "afrmm",
                 "basePisCofins", "baseIcms")
    tot = {k: ZERO for k in nomes_tot}
    tot_arm_c = {"usd": ZERO, "me": ZERO}
    inc = e["incide"]
    for n, it in enumerate(itens):
        ii, ipi, pis, cof = tribs[n]
        icms = icmss[n]
        peso, qtde = D(it.get("peso", 0)), D(it.get("qtde", 0))
        multa = D(it.get("multaBr", 0))
        acordo, margem = it.get("acordo", 0), D(it.get("margem", 0))
        fobbr = R(D(it.get("valorFob", 0)) * e["fob"].cotacao)
        frebr, capbr, segbr = rateia(c, emb_c, moeda_parcela, peso_total, peso, fob, fobbr)
        cifbr = R(soma(fobbr, frebr, segbr))
        base_item = soma(cifbr, capbr) if e["cifCap"] else cifbr
        sissh = outbr = ZERO
        if nao_zero(cif):
            sissh = R(cifbr * sis / cif)
            outbr = R(cifbr * desp / cif)
        vii = R(tributo_aliquota(c, ii, base_item, qtde, acordo, margem))
        vipi = R(tributo_aliquota(c, ipi, soma(base_item, vii), qtde))
        base_pc = R(soma(cifbr, capbr)) if e["cifCap"] else cifbr
        vpis = R(tributo_aliquota(c, pis, base_pc, qtde))
        vcof = R(tributo_aliquota(c, cof, base_pc, qtde))
        if pis.tipo in (0, 1):
            tot["basePisCofins"] += base_pc
        arm = R(soma(fobbr, frebr, segbr, capbr) * e["arm"] / 100)
        afrmm = R(e["outrasAfrmm"] + (frebr + capbr) * QUARTO) \
            if e["transp"] == 1 and e["marinha"] else ZERO
        vicms = ZERO
        if icms["tipo"] == 0:
            parcelas = parcelas_icms(inc, [cifbr] + ([capbr] if e["cifCap"] else []), vii, vipi,
                                     vpis, vcof, sissh, arm, afrmm, outbr)
            base = soma(*parcelas, multa)
            p = icms["aliquota"]
            vicms = base * p / (100 - p) if p not in (0, 100) else ZERO
            tot["baseIcms"] += base
        vicms = R(vicms)
        total_item = soma(R(soma(cifbr, capbr)), *(
            R(x) for x in (vii, vipi, vpis, vcof, vicms, multa, arm, afrmm, sissh, outbr)))
        for k, v in (("ii", vii), ("ipi", vipi), ("pis", vpis), ("cofins", vcof),
                     ("icms", vicms), ("armazenagem", arm), ("afrmm", afrmm), ("multa", multa)):
            tot[k] += v
        br = dict(fob=fobbr, frete=frebr, seguro=segbr, capatazia=capbr, cif=cifbr, ii=vii,
                  ipi=vipi, pis=vpis, cofins=vcof, icms=vicms, multa=multa, armazenagem=arm,
                  afrmm=afrmm, valorOutros=outbr, totalItem=total_item)

        def coluna(taxa, nome):
            if taxa == 0:
                return {k: ZERO for k in br}
            v = {}
            for k in ("fob", "frete", "seguro"):
                v[k] = R(br[k] / taxa)
            v["cif"] = soma(v["fob"], v["frete"], v["seguro"])
            v["capatazia"] = br["capatazia"] / taxa
            for k in ("ii", "ipi", "pis", "cofins", "icms", "multa", "valorOutros"):
                v[k] = br[k] / taxa
            sis_c = sissh / taxa
            v["armazenagem"] = R(br["armazenagem"] / taxa)
            tot_arm_c[nome] += v["armazenagem"]
            v["afrmm"] = R(br["afrmm"] / taxa) if nome == "usd" else br["afrmm"] / taxa
            v["totalItem"] = soma(R(v["cif"] + v["capatazia"]), *(
                R(v[k]) for k in ("ii", "ipi", "pis", "cofins", "icms", "multa", "armazenagem",
                                  "afrmm", "valorOutros")), R(sis_c))
            return v

        vu, vm = coluna(usd, "usd"), coluna(me, "me")
        for k in br:
            # Written back rounded.
            valor(numeros, "itens.%d.%s" % (n, k), R(br[k]), R(vu[k]), R(vm[k]))
        numeros["itens.%d.parcelaSiscomex" % n] = sissh
        aliquotas(numeros, "itens.%d.aliquotas." % n, (ii, ipi, pis, cof), icms)
        # The summary's per-row share of the fee, from the header's stored values.
        f, fr = e["fob"], e["frete"]
        fob_h = f.valor * f.cotacao
        fre_h = fr.valor * fr.cotacao
        cif_h = fob_h + fre_h + seguro_bruto(e, fob_h, fre_h)
        sbr = R(R(cifbr) * sis / cif_h) if cif_h >= TOLERANCIA else ZERO
        valor(numeros, "parcelaSiscomex.%d" % n, sbr, R(sbr / usd) if usd != 0 else ZERO,
              R(sbr / me) if me > 0 else ZERO)

    # Running totals in the other currencies.
    tot_u = {k: div(v, usd) for k, v in tot.items()}
    tot_m = {k: div(v, me) for k, v in tot.items()}
    tot_u["armazenagem"], tot_m["armazenagem"] = tot_arm_c["usd"], tot_arm_c["me"]
    tot_u["afrmm"] = R(div(tot["afrmm"], usd))
    for k in nomes_tot:
        valor(numeros, k, tot[k], tot_u[k], tot_m[k])

    deb_total = sum(e["debitos"], ZERO)
    for i, b in enumerate(e["debitos"]):
        numeros["debitosConvertidos.%d.usd" % i] = div(b, usd)
        numeros["debitosConvertidos.%d.me" % i] = div(b, me)
    deb = (deb_total, R(div(deb_total, usd)), R(div(deb_total, me)))
    valor(numeros, "debitos", *deb)

    resumo = {}
    for idx, (taxa, ev, tv) in enumerate(((None, emb, tot), (usd, emb_u, tot_u),
                                          (me, emb_m, tot_m))):
        if taxa is not None and taxa == 0:
            resumo[idx] = None
            continue
        cif_r = soma(R(ev["fob"]), R(ev["seguro"]), R(ev["frete"]))
        cifcap_r = soma(R(ev["capatazia"]), cif_r)
        imp = soma(*(R(tv[k]) for k in ("ii", "ipi", "pis", "cofins", "icms")))
        total = soma(cifcap_r, imp, R(tv["afrmm"]), R(tv["armazenagem"]), R(tv["multa"]),
                     R(ev["siscomex"]), R(deb[idx]), R(ev["despesasAduaneiras"]))
        resumo[idx] = dict(cif=cif_r, cifCap=cifcap_r, imp=imp, total=total)
    z = dict(cif=ZERO, cifCap=ZERO, imp=ZERO, total=ZERO)
    rs = [resumo[i] or z for i in range(3)]
    for nome, chave in (("cifResumo", "cif"), ("cifCapataziaResumo", "cifCap"),
                        ("impostos", "imp"), ("total", "total")):
        valor(numeros, nome, rs[0][chave], rs[1][chave], rs[2][chave])

    # The summary grid.
    def tres(br_, u_, m_):
        return (br_, u_ if usd != 0 else ZERO, m_ if me != 0 else ZERO)
    q = {}
    for k in ("fob", "frete", "seguro", "capatazia"):
        q[k] = tres(emb[k], emb_u[k], emb_m[k])
    q["cif"] = tres(rs[0]["cif"], rs[1]["cif"], rs[2]["cif"])
    q["cifCapatazia"] = tres(rs[0]["cifCap"], rs[1]["cifCap"], rs[2]["cifCap"])
    q["baseII"] = tres(baseii, rs[1]["cifCap"] if e["cifCap"] else rs[1]["cif"],
                       R(div(baseii, me)))
    q["baseIpi"] = tres(R(soma(R(q["baseII"][0]), tot["ii"])),
                        R(soma(R(q["baseII"][1]), tot_u["ii"])),
                        R(soma(R(q["baseII"][2]), tot_m["ii"])))
    for k in ("basePisCofins", "baseIcms", "ii", "ipi", "pis", "cofins", "icms", "multa",
              "armazenagem", "afrmm"):
        q[k] = tres(tot[k], tot_u[k], tot_m[k])
    q["impostos"] = tres(rs[0]["imp"], rs[1]["imp"], rs[2]["imp"])
    q["siscomex"] = tres(sis, emb_u["siscomex"], emb_m["siscomex"])
    q["despesasAduaneiras"] = tres(desp, emb_u["despesasAduaneiras"],
                                   emb_m["despesasAduaneiras"])
    q["outrosDebitos"] = tres(*deb)
    q["total"] = tres(rs[0]["total"], rs[1]["total"], rs[2]["total"])
    total_br = rs[0]["total"]
    quadro(c, numeros, "resumo.", q, total_br)
    textos["mostraMe"] = "true" if swift not in ("", DOLAR) else "false"
    return c, numeros, textos


# ---- Addition entry form ---------------------------------------------------------------------

def adicao(caso):
    c = Conta()
    R = c.R
    o = caso["entrada"]
    a = caso["adicao"]
    e = embarque(o)
    textos, numeros = {}, {}
    ii, ipi, pis, cof = (Tributo(a[k]) for k in ("ii", "ipi", "pis", "cofins"))
    icms = le_icms(a["icms"])
    textos["situacao"] = situacao(a.get("ncm", ""), D(a.get("valorFob", 0)), D(a.get("peso", 0)),
                                  (ii, ipi, pis, cof), icms)
    if textos["situacao"] != "Calculado":
        return c, numeros, textos
    swift = o.get("swift", "")
    usd = e["usd"]
    me = D(o.get("cotacaoMe", 0)) if swift else ZERO
    qtde, multa = D(a.get("qtde", 0)), D(a.get("multa", 0))
    acordo, margem = a.get("acordo", 0), D(a.get("margem", 0))
    caixa_cap = a.get("cifCapatazia", True)
    inc = incide(a.get("incide"))
    peso_total = D(o.get("pesoTotal", 0))

    fob = R(e["fob"].valor * e["fob"].cotacao)
    fre = R(e["frete"].valor * e["frete"].cotacao)
    cap = R(e["capatazia"].valor * e["capatazia"].cotacao)
    seg = R(seguro_bruto(e, fob, fre))
    cif = soma(fob, fre, seg)
    emb = dict(fob=fob, frete=fre, seguro=seg, capatazia=cap)
    if me != 0:
        taxa_p = me
    elif usd != 0:
        taxa_p = usd
    else:
        taxa_p = None
    emb_c = {k: (v / taxa_p if taxa_p and taxa_p > 0 else ZERO) for k, v in emb.items()}

    fobbr = R(D(a["valorFob"]) * e["fob"].cotacao)
    peso = D(a["peso"])
    # The insurance share as the worksheet's own calculation makes it, whenever the shipment has
    # a FOB and the share currency a rate: a test of R(FOB x dollar rate) would drop the share of
    # a worksheet priced in another currency without a dollar rate.
    frebr, capbr, segbr = rateia(c, emb_c, taxa_p, peso_total, peso, fob, fobbr)
    cifbr = soma(R(fobbr), R(frebr), R(segbr))
    cifcap = R(soma(cifbr, capbr))
    base_ii = R(cifcap) if caixa_cap else R(cifbr)
    vii = R(tributo_aliquota(c, ii, base_ii, qtde, acordo, margem))
    base_ipi = soma(base_ii, vii)
    vipi = R(tributo_aliquota(c, ipi, base_ipi, qtde))
    sissh = R(cifbr * e["siscomex"] / cif) if nao_zero(cif) else ZERO
    outbr = R(cifbr * e["desp"] / cif) if nao_zero(cif) else ZERO
    base_pc = base_ii
    vpis = R(tributo_aliquota(c, pis, base_pc, qtde))
    vcof = R(tributo_aliquota(c, cof, base_pc, qtde))
    arm = R(e["arm"] * cifbr / 100)
    afrmm = R(frebr * QUARTO) if e["transp"] == 1 and e["marinha"] else ZERO
    base_icms = vicms = ZERO
    if icms["tipo"] == 0:
        parcelas = parcelas_icms(inc, [cifbr] + ([capbr] if caixa_cap else []), vii, vipi, vpis,
                                 vcof, sissh, arm, afrmm, outbr)
        base_icms = soma(R(multa), R(soma(*parcelas)))
        p = icms["aliquota"]
        vicms = base_icms * p / (100 - p) if p != 100 else ZERO
    vicms = R(vicms)
    deb_total = sum(e["debitos"], ZERO)
    deb_share = R(deb_total * fobbr / fob) if nao_zero(fob) else ZERO
    impostos = soma(R(vii), R(vipi), R(vpis), R(vcof), R(vicms))
    total = soma(*(R(x) for x in (cifbr, capbr, vii, vipi, vpis, vcof, vicms, multa, sissh,
                                  outbr, arm, afrmm, deb_share)))
    br = dict(fob=fobbr, frete=frebr, seguro=segbr, cif=cifbr, capatazia=capbr,
              cifCapatazia=cifcap, baseII=base_ii, ii=vii, baseIpi=base_ipi, ipi=vipi,
              basePisCofins=base_pc, pis=vpis, cofins=vcof, baseIcms=base_icms, icms=vicms,
              impostos=impostos, multa=multa, armazenagem=arm, afrmm=afrmm, siscomex=sissh,
              despesasAduaneiras=outbr, outrosDebitos=deb_share, total=total)

    def coluna(taxa):
        if taxa == 0:
            return {k: ZERO for k in br}
        v = {}
        for k in ("fob", "frete", "seguro", "capatazia", "multa", "siscomex", "outrosDebitos"):
            v[k] = R(br[k] / taxa)
        v["cif"] = soma(v["fob"], v["frete"], v["seguro"])
        v["cifCapatazia"] = soma(v["cif"], v["capatazia"])
        v["baseII"] = v["cifCapatazia"] if caixa_cap else v["cif"]
        v["ii"] = br["ii"] / taxa
        v["baseIpi"] = v["baseII"] + v["ii"]
        for k in ("ipi", "basePisCofins", "pis", "cofins", "baseIcms", "icms", "armazenagem",
                  "afrmm", "despesasAduaneiras"):
            v[k] = br[k] / taxa
        v["impostos"] = soma(*(R(v[k]) for k in ("ii", "ipi", "pis", "cofins", "icms")))
        v["total"] = soma(*(R(v[k]) for k in ("cif", "capatazia", "ii", "ipi", "pis", "cofins",
                                              "icms", "multa", "siscomex", "despesasAduaneiras",
                                              "armazenagem", "afrmm", "outrosDebitos")))
        return v

    vu, vm = coluna(usd), coluna(me)
    q = {k: (br[k], vu[k], vm[k]) for k in br}
    quadro(c, numeros, "quadro.", q, total)
    textos["mostraMe"] = "true" if swift else "false"
    aliquotas(numeros, "aliquotas.", (ii, ipi, pis, cof), icms)
    return c, numeros, textos


# ---- Siscomex fee ----------------------------------------------------------------------------

FAIXAS = [  # (first count, last count, fee at first count - 1, price per addition)
    (1, 2, Decimal("115.67"), Decimal("38.56")),
    (3, 5, Decimal("192.79"), Decimal("30.85")),
    (6, 10, Decimal("285.34"), Decimal("23.14")),
    (11, 20, Decimal("401.04"), Decimal("15.42")),
    (21, 50, Decimal("555.24"), Decimal("7.71")),
    (51, None, Decimal("786.54"), Decimal("3.86")),
]


def siscomex(caso):
    c = Conta()
    n = int(caso["adicoes"])
    numeros, textos = {}, {}
    if n >= 1:
        for primeiro, ultimo, base, preco in FAIXAS:
            if ultimo is None or n <= ultimo:
                numeros["taxa"] = D(base) + D(preco) * (n - (primeiro - 1))
                break
    return c, numeros, textos


def recalcula(caso):
    tipo = caso["calculo"]
    if tipo == "adicaoUnica":
        return adicao_unica(caso["entrada"])
    if tipo == "planilha":
        return planilha(caso)
    if tipo == "adicao":
        return adicao(caso)
    if tipo == "siscomex":
        return siscomex(caso)
    raise ValueError(tipo)
