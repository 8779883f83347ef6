#!/usr/bin/env python3
"""Feeds random worksheets to the calculation harness and to the independent recomputation
(recalculo.py) and compares every figure to the centavo.

    confere.py --harness build/tests/calculator/calculo_json --planilhas 20000 --semente 1

Exits 1 when a figure differs (other than at a half-centavo tie, where binary and decimal
arithmetic may part legitimately; those are counted and listed apart), when the harness fails,
or when it gives a figure that is not a finite number.
"""

import argparse
import json
import os
import random
import subprocess
import sys
from collections import Counter
from decimal import Decimal, ROUND_HALF_EVEN

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recalculo  # noqa: E402

MOEDAS = ["790", "220", "978", "036", "392"]


class Gerador:
    def __init__(self, semente):
        self.r = random.Random(semente)

    def decimal(self, lo, hi, casas):
        v = self.r.uniform(lo, hi)
        return float("%.*f" % (casas, v)) if casas else float(int(v))

    def dinheiro(self, zero=0.08):
        r = self.r.random()
        if r < zero:
            return 0
        if r < zero + 0.01:
            # Edge amounts: a tenth of a centavo, a half centavo, past a trillion reais.
            return self.r.choice([0.001, 0.005, 0.015, 0.125, 1e-7, 9.99e14, 123456789012.34])
        r = self.r.random()
        if r < 0.50:
            return self.decimal(0.01, 100000, 2)
        if r < 0.75:
            return self.decimal(0.001, 50000, self.r.randint(3, 6))
        if r < 0.85:
            return self.decimal(0.001, 0.06, self.r.randint(2, 4))
        if r < 0.93:
            return self.decimal(1e9, 1e12, 2)
        return self.decimal(1, 1000, 0)

    def cotacao(self, moeda, usd):
        if self.r.random() < 0.03:
            return 0
        if self.r.random() < 0.01:
            return self.r.choice([0.0000001, 1e-7, 99999.9999999])
        if moeda == "790":
            return 1
        if moeda == "220" and self.r.random() < 0.8:
            return usd
        return self.decimal(0.005, 12, self.r.randint(2, 7))

    def percentual(self):
        r = self.r.random()
        if r < 0.15:
            return 0
        if r < 0.50:
            return self.decimal(0, 35, 0)
        if r < 0.85:
            return self.decimal(0, 35, 2)
        if r < 0.99:
            return self.decimal(0, 100, 4)
        return self.r.choice([100, 250, 0.0000001, 999.9999])

    def icms(self):
        r = self.r.random()
        if r < 0.04:
            return {"tipo": 0, "aliquota": None}
        if r < 0.12:
            return {"tipo": 1, "aliquota": self.percentual()}
        r = self.r.random()
        if r < 0.08:
            a = 0
        elif r < 0.65:
            a = self.r.choice([4, 7, 12, 17, 18, 19, 20, 25])
        elif r < 0.94:
            a = self.decimal(0, 99.99, self.r.randint(1, 4))
        elif r < 0.98:
            a = 100
        else:
            # Typed past what a rate can be: the rules still give a figure.
            a = self.r.choice([99.9999999, 100.0000001, 150, 1000])
        return {"tipo": 0, "aliquota": a}
        return {"tipo": 0, "aliquota": a}

    def tributo(self, unico=False):
        tipo = self.r.choice([0, 0, 0, 1, 2, 3, 4])

        def figura(t):
            # Now and then a rate the user has still to type (shown red).
            if self.r.random() < (0.01 if unico else 0.03):
                return None
            if t in (2, 3):
                return self.dinheiro() if t == 2 else self.decimal(0, 500, self.r.randint(0, 4))
            return self.percentual()

        if unico:
            return {"tipo": tipo, "perc": figura(tipo)}
        return {"tipo": tipo, "tec": figura(0), "digitado": figura(tipo)}

    def linha(self, usd, moedas=MOEDAS, zero=0.08):
        moeda = self.r.choice(moedas)
        return {"valor": self.dinheiro(zero), "moeda": moeda, "cotacao": self.cotacao(moeda, usd)}

    def incide(self):
        return {k: self.r.random() < 0.5 for k in
                ("ii", "ipi", "pis", "cofins", "siscomex", "armazenagem", "afrmm", "outros")}

    def embarque(self, moedas=MOEDAS):
        r = self.r
        usd = 0 if r.random() < 0.04 else self.decimal(3, 6, r.randint(2, 7))
        pesos = [0.6, 0.25, 0.15]
        mais = r.choices(["220", "790", "978"], pesos)[0]

        def moedas_linha():
            return [mais] * 4 + moedas

        modo = r.choice([0, 0, 1, 2])
        seguro = self.linha(usd, moedas_linha())
        if modo != 0:
            seguro["valor"] = self.percentual() if r.random() < 0.9 else self.dinheiro()
        return {
            "fob": self.linha(usd, moedas_linha(), zero=0.02),
            "frete": self.linha(usd, moedas_linha()),
            "seguro": seguro,
            "capatazia": self.linha(usd, moedas_linha()),
            "modoSeguro": modo,
            "cifCapatazia": r.random() < 0.6,
            "taxaArmazenagem": 0 if r.random() < 0.3 else self.decimal(0, 5, r.randint(0, 3)),
            "transporte": r.choice([0, 1, 1, 2]),
            "marinhaIncide": r.random() < 0.75,
            "outrasDespesasAfrmm": 0 if r.random() < 0.4 else self.dinheiro(),
            "incide": self.incide(),
            "despesasAduaneiras": 0 if r.random() < 0.3 else self.dinheiro(),
            "siscomex": 154.23 if r.random() < 0.5 else self.dinheiro(),
            "cotacaoUsd": usd,
            "debitosBr": [self.dinheiro() for _ in range(r.choice([0, 0, 1, 2, 4]))],
        }

    def acordo(self):
        a = self.r.choice([0, 0, 0, 1, 2, 3, 4])
        r = self.r.random()
        if a == 0 and r < 0.7:
            m = 0
        elif r < 0.1:
            m = 100
        elif r < 0.12:
            m = self.r.choice([100.5, 150, 1e-7])
        else:
            m = self.decimal(0, 100, self.r.randint(0, 4))
        return a, m

    def peso(self, zero=0.02):
        r = self.r.random()
        if r < zero:
            return 0
        if r < zero + 0.02:
            return self.r.choice([0.0000001, 0.5, 99999999.9999999])
        return self.decimal(0.0000001, 50000, self.r.randint(0, 7))

    def ncm(self):
        return recalculo.NCM_VAZIO if self.r.random() < 0.02 else "8471.30.12"

    def adicao_unica(self):
        e = self.embarque()
        a, m = self.acordo()
        e.update({
            "ncm": self.ncm(), "peso": self.peso(), "qtde": self.r.randint(0, 10000),
            "ii": self.tributo(), "ipi": self.tributo(), "pis": self.tributo(),
            "cofins": self.tributo(), "icms": self.icms(),
            "multa": 0 if self.r.random() < 0.6 else self.dinheiro(),
            "acordo": a, "margem": m,
        })
        return {"calculo": "adicaoUnica", "entrada": e}

    def item(self):
        a, m = self.acordo()
        return {
            "peso": self.peso(0.05), "valorFob": self.dinheiro(0.05),
            "qtde": self.r.randint(0, 10000),
            "ii": self.tributo(True), "ipi": self.tributo(True), "pis": self.tributo(True),
            "cofins": self.tributo(True), "icms": self.icms(), "acordo": a, "margem": m,
            "multaBr": 0 if self.r.random() < 0.6 else self.dinheiro(), "incide": self.incide(),
        }

    def entrada_planilha(self, moedas=MOEDAS):
        e = self.embarque(moedas)
        e["pesoTotal"] = self.peso(0.04)
        e["swift"] = ""
        e["cotacaoMe"] = 0
        return e

    def planilha(self):
        e = self.entrada_planilha(MOEDAS + [""] if self.r.random() < 0.05 else MOEDAS)
        n = self.r.choice([0, 1, 1, 2, 3, 3, 5, 8, 20])
        return {"calculo": "planilha", "escolheMoedaMe": True, "entrada": e,
                "itens": [self.item() for _ in range(n)]}

    def adicao(self):
        e = self.entrada_planilha()
        tmp = recalculo.embarque(e)
        swift, me = recalculo.moeda_me(tmp)
        if not swift and self.r.random() < 0.1:
            swift, me = "220", e["cotacaoUsd"]
        e["swift"], e["cotacaoMe"] = swift, float(me)
        a, m = self.acordo()
        ad = {
            "ncm": self.ncm(), "valorFob": self.dinheiro(0.02), "peso": self.peso(),
            "multa": 0 if self.r.random() < 0.6 else self.dinheiro(),
            "qtde": self.r.randint(0, 10000), "ii": self.tributo(), "ipi": self.tributo(),
            "pis": self.tributo(), "cofins": self.tributo(), "icms": self.icms(),
            "acordo": a, "margem": m, "cifCapatazia": self.r.random() < 0.6,
            "incide": self.incide(),
        }
        return {"calculo": "adicao", "entrada": e, "adicao": ad}

    def siscomex(self):
        return {"calculo": "siscomex", "adicoes": self.r.randint(-2, 120)}

    def caso(self):
        r = self.r.random()
        if r < 0.40:
            return self.adicao_unica()
        if r < 0.75:
            return self.planilha()
        if r < 0.97:
            return self.adicao()
        return self.siscomex()


GRANDE = 10 ** 12
PRECISAO = Decimal("1e-13")


def centavos(x):
    """The centavos a figure shows: R(x) as the worksheets round a double, ties to even on the
    centavo for an exact decimal."""
    if isinstance(x, float):
        return round(recalculo.R_double(x) / 0.01)
    return int((x * 100).quantize(Decimal(1), rounding=ROUND_HALF_EVEN))


def compara(caso, lib):
    """(outcome, figures compared, [(name, harness, rules)] that differ to the centavo)."""
    _, numeros, textos = recalculo.recalcula(caso)
    difere = []
    for nome, esperado in textos.items():
        obtido = lib["textos"].get(nome)
        if obtido != esperado:
            difere.append((nome, obtido, esperado))
    grandes = 0
    for nome, esperado in numeros.items():
        obtido = lib["numeros"].get(nome)
        if isinstance(obtido, str) or obtido is None:
            difere.append((nome, obtido, esperado))
        elif nome.startswith(("cotacao", "aliquotas.")) or ".aliquotas." in nome:
            # Rates are never rounded: they must come back as they went in.
            if Decimal(repr(obtido)) != Decimal(esperado):
                difere.append((nome, obtido, esperado))
        elif abs(esperado) >= GRANDE or abs(obtido) >= GRANDE:
            # Past a trillion a double no longer holds every centavo: compare to its precision.
            grandes += 1
            if abs(Decimal(repr(obtido)) - Decimal(esperado)) > abs(Decimal(esperado)) * PRECISAO:
                difere.append((nome, obtido, esperado))
        elif centavos(float(obtido)) != centavos(esperado):
            difere.append((nome, obtido, esperado))
    return textos.get("situacao", "-"), len(textos) + len(numeros), difere, grandes


def familia(nome):
    """itens.3.icms.br -> itens.icms.br"""
    return ".".join(p for p in nome.split(".") if not p.isdigit())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--harness", required=True)
    p.add_argument("--planilhas", type=int, default=2000)
    p.add_argument("--semente", type=int, default=1)
    p.add_argument("--exemplos", type=int, default=3, help="examples shown per figure")
    p.add_argument("--grava", help="folder to write the cases that differ")
    args = p.parse_args()

    g = Gerador(args.semente)
    casos = [g.caso() for _ in range(args.planilhas)]
    entrada = "".join(json.dumps(c) + "\n" for c in casos)
    proc = subprocess.run([args.harness], input=entrada, capture_output=True, text=True,
                          check=False)
    if proc.returncode != 0:
        print("harness failed (%d): %s" % (proc.returncode, proc.stderr[-2000:]))
        return 1
    saidas = proc.stdout.splitlines()
    if len(saidas) != len(casos):
        print("harness gave %d answers for %d worksheets" % (len(saidas), len(casos)))
        return 1

    diferencas = Counter()
    empates = Counter()
    exemplos = {}
    figuras = 0
    grandes = 0
    planilhas_diferentes = set()
    planilhas_empate = set()
    tipos = Counter(c["calculo"] for c in casos)
    situacoes = Counter()
    for i, (caso, linha) in enumerate(zip(casos, saidas)):
        lib = json.loads(linha)
        if "erro" in lib:
            diferencas["erro"] += 1
            exemplos.setdefault("erro", []).append((i, lib["erro"], ""))
            planilhas_diferentes.add(i)
            continue
        situacao, n, difere, g = compara(caso, lib)
        grandes += g
        situacoes[caso["calculo"] + ":" + situacao] += 1
        figuras += n
        if difere:
            # Settle what binary arithmetic explains: the same rules read in doubles.
            recalculo.usa_modo("double")
            _, _, difere_double, _ = compara(caso, lib)
            recalculo.usa_modo("decimal")
            nomes_double = {nome for nome, _, _ in difere_double}
        for nome, obtido, esperado in difere:
            chave = familia(nome)
            if nome not in nomes_double:
                empates[chave] += 1
                planilhas_empate.add(i)
                continue
            diferencas[chave] += 1
            planilhas_diferentes.add(i)
            exemplos.setdefault(chave, []).append((i, obtido, esperado))

    print("worksheets: %d (%s); figures compared: %d" % (
        len(casos), ", ".join("%s %d" % kv for kv in sorted(tipos.items())), figuras))
    print("figures past R$ 1 trillion (compared to 13 significant digits): %d" % grandes)
    print("outcomes: " + ", ".join("%s %d" % kv for kv in sorted(situacoes.items())))
    print("worksheets with a difference: %d; explained by binary arithmetic only: %d" % (
        len(planilhas_diferentes), len(planilhas_empate - planilhas_diferentes)))
    for nome, n in sorted(diferencas.items(), key=lambda kv: -kv[1]):
        print("  %-40s %6d" % (nome, n))
        for i, obtido, esperado in exemplos[nome][:args.exemplos]:
            print("      worksheet %d: harness %s, rules %s" % (i, obtido, esperado))
    if empates:
        print("differences that the binary reading of the rules explains (half-centavo ties):")
        for nome, n in sorted(empates.items(), key=lambda kv: -kv[1]):
            print("  %-40s %6d" % (nome, n))
    if args.grava and planilhas_diferentes:
        os.makedirs(args.grava, exist_ok=True)
        for i in sorted(planilhas_diferentes):
            with open(os.path.join(args.grava, "caso-%05d.json" % i), "w") as f:
                json.dump(casos[i], f, indent=2)
    # A run that calculated nothing compared nothing: the generator or the harness is broken.
    vazio = [t for t in ("adicaoUnica", "planilha", "adicao")
             if situacoes[t + ":Calculado"] < tipos[t] // 4]
    if vazio:
        print("too few worksheets calculated: %s" % ", ".join(vazio))
        return 1
    return 1 if planilhas_diferentes else 0


if __name__ == "__main__":
    sys.exit(main())
