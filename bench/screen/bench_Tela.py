#!/usr/bin/env python3
"""Velmora and Dravik as the user meets them, measured from outside on a virtual X screen.

The programs are the ones a user starts, from an installation made by tec-setup (server
control, Pellaro, session registration and all), over the full sample tariff and over the
tariff ten times larger. Keys and clicks go in through XTest (xkeylat) and each step lasts
until the screen stops changing; starts last until the window is viewable and until the first
row of the grid is painted (xstartlat). Every figure stands beside its yardstick of the same
run, as a ratio, and the ranges over the runs are printed:

  start          Velmora's start to its window and to its grid painted, next to a Qt
                 hello-world window started the same way (bench_OlaMundo --fica) and the
                 client's ordered read of the same rows;
  idle           processor time of an idle Velmora;
  memory         Velmora's resident memory, and per tariff line between the two sizes;
  search         the description search (Return -> grid settled), the first after the start
                 and the next ones, next to the floor of a repaint (one letter typed in the same
                 box) and the client's time for the statements the search sent;
  code           each key of a typed code, next to the same floor, and the tariff rows the
                 server read for it;
  calculator     Dravik's opening, Calcular and save of the sample worksheet and of one of
                 200 additions (bench/calculator/planilha_multipla.sql), started from Velmora;
                 the opening next to a dialog of the same size made anew in a Qt program
                 (bench_OlaMundo --janelas), Calcular next to the tab it is seen on, shown
                 alone.

The client's times are taken inside one `mariadb` session with SET profiling (the server's own
timing), never including the start of the client. The statements are those the program sent,
taken from the server's general log.

Needs Xvfb, xdotool, ImageMagick (import), the X11, Xext and Xtst headers, a C compiler and the
`mariadb` client; openbox when installed (windows then get a window manager). Run from the
source tree after `cmake --build build --target bench`:

  bench/screen/bench_Tela.py [--build build] [--vezes 5] [--copias 1,10] [--ocioso 30]
                             [--programas DIR] [--saida DIR [--reusa]]
                             [--partes partida,ocioso,busca,calculadora]

--programas takes Velmora, Dravik and Pellaro from DIR instead of the build (to compare
builds); --saida keeps the screenshots and the installations there, and --reusa takes the
installations already there (with the programs copied in again) instead of making new ones;
--partes measures only those parts. The tools xkeylat.c and xstartlat.c beside this script are
built into the build folder.
"""

import argparse
import getpass
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

AQUI = Path(__file__).resolve().parent
RAIZ = AQUI.parent.parent

# The screen and where things are on it. Velmora opens maximised; at this size its code box,
# description box and grid stand here (checked on each run: the boxes must be white).
TELA = (1280, 1024)
CAIXA_CODIGO = (150, 67)
CAIXA_DESCRICAO = (760, 67)
RETANGULO_DESCRICAO = (563, 59, 400, 16)  # inside the description box, for the floor
ABAIXO_DAS_CAIXAS = (0, 92, 1280, 932)  # grid, panels and labels, not the boxes and carets
PRIMEIRA_LINHA = (30, 145)  # first row of the grid: chapter 01's title, painted yellow
AMARELO = "ffff00"
BOTAO_CALCULO = (179, 861)  # Velmora's "Cálculo"
TITULO_VELMORA = "TEC - Tarifa Externa Comum"
TITULO_DRAVIK = "ESTIMATIVA DO C"
TITULO_PERGUNTA = "^ZEV Ovudid Aruruze Varod$"

PALAVRAS = ("OUTROS", "PARAFUSOS")
PLANILHA_MULTIPLA = "0000015000"  # bench/calculator/planilha_multipla.sql
ADICOES = 200
CODIGO = "84713012"


def falha(texto):
    sys.exit("bench_Tela: " + texto)


def roda(args, **kw):
    return subprocess.run([str(a) for a in args], check=True, **kw)


def saida_de(args, **kw):
    return subprocess.run([str(a) for a in args], check=True, capture_output=True, text=True,
                          **kw).stdout


def ate(condicao, limite, oque, passo=0.05):
    """Polls `condicao` until it holds; fails with `oque` after `limite` seconds."""
    fim = time.monotonic() + limite
    while True:
        valor = condicao()
        if valor:
            return valor
        if time.monotonic() > fim:
            falha("esperou demais: " + oque)
        time.sleep(passo)


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# --------------------------------------------------------------------------------------------
# Tools and data


def ferramentas(pasta):
    pasta.mkdir(parents=True, exist_ok=True)
    for nome, libs in (("xkeylat", ["-lX11", "-lXext", "-lXtst", "-lXi"]),
                       ("xstartlat", ["-lX11"])):
        fonte = AQUI / (nome + ".c")
        alvo = pasta / nome
        if not alvo.exists() or alvo.stat().st_mtime < fonte.stat().st_mtime:
            roda(["cc", "-O2", "-o", alvo, fonte, *libs])
    return pasta / "xkeylat", pasta / "xstartlat"


def amostra(build, copias):
    nome = "sample.sql" if copias == 1 else "sample%d.sql" % copias
    arquivo = build / "data" / nome
    if not arquivo.exists():
        arquivo.parent.mkdir(parents=True, exist_ok=True)
        extra = [] if copias == 1 else ["--copies", str(copias)]
        roda([RAIZ / "data" / "build-sample.sh", arquivo, *extra])
    return arquivo


# --------------------------------------------------------------------------------------------
# The virtual screen


class Tela:
    """A virtual X screen, and a session of its own: the programs keep to one instance per
    user and register Pellaro for log-on, so they get a home and runtime folder here instead
    of the user's."""

    def __init__(self, sessao):
        self.fotos = sessao.parent
        for d in range(400, 700):
            if not (Path("/tmp/.X11-unix/X%d" % d).exists() or Path("/tmp/.X%d-lock" % d).exists()):
                break
        casa, execucao = sessao / "home", sessao / "runtime"
        casa.mkdir(parents=True, exist_ok=True)
        execucao.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=":%d" % d, HOME=str(casa),
                        XDG_CONFIG_HOME=str(casa / ".config"), XDG_RUNTIME_DIR=str(execucao))
        self.xvfb = subprocess.Popen(
            ["Xvfb", ":%d" % d, "-screen", "0", "%dx%dx24" % TELA, "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ate(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                   capture_output=True).returncode == 0, 20, "o Xvfb")
        self.wm = None
        if shutil.which("openbox"):
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            ate(lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                capture_output=True, text=True).stdout, 20, "o openbox")

    def fecha(self):
        for p in (self.wm, self.xvfb):
            if p:
                p.terminate()
                p.wait()

    def x(self, *args):
        return subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env,
                              capture_output=True, text=True).stdout

    def janelas(self, titulo):
        return self.x("search", "--onlyvisible", "--name", titulo).split()

    def geometria(self, janela):
        """Where the window's inside is on the screen (x, y, width, height)."""
        texto = subprocess.run(["xwininfo", "-id", str(janela)], env=self.env,
                               capture_output=True, text=True).stdout

        def campo(nome):
            return int(re.search(nome + r":\s*(-?\d+)", texto).group(1))
        return (campo("Absolute upper-left X"), campo("Absolute upper-left Y"), campo("Width"),
                campo("Height"))

    def pixel(self, x, y):
        texto = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y),
                                "-depth", "8", "txt:-"], env=self.env, capture_output=True,
                               text=True).stdout
        m = re.search(r"#([0-9A-Fa-f]{6})", texto)
        return m.group(1).lower() if m else ""

    def imagem(self, retangulo=None):
        args = ["import", "-window", "root"]
        if retangulo:
            args += ["-crop", "%dx%d+%d+%d" % (retangulo[2], retangulo[3], retangulo[0],
                                                retangulo[1])]
        return subprocess.run(args + ["-depth", "8", "rgb:-"], env=self.env,
                              capture_output=True).stdout

    def parada(self, retangulo, limite=30):
        """Until the region has not changed over two looks in a row."""
        anterior = [self.imagem(retangulo)]

        def igual():
            atual = self.imagem(retangulo)
            mesma = atual == anterior[0]
            anterior[0] = atual
            return mesma
        ate(igual, limite, "a tela parar", 0.15)

    def foto(self, arquivo):
        subprocess.run(["import", "-window", "root", str(arquivo)], env=self.env)

    def paira(self, x, y):
        """The mouse on a button before it is clicked: its highlight and its tip (shown after
        a pause over it) are on screen before the click is measured, not during."""
        self.x("mousemove", x, y)
        time.sleep(1.5)
        self.parada(None)

    def afasta(self):
        """The mouse out of the way, in a corner where it hovers over nothing measured."""
        self.x("mousemove", 5, TELA[1] - 5)

    def clica(self, x, y, vezes=1):
        self.x("mousemove", x, y, "click", "--repeat", vezes, "1")

    def digita(self, texto):
        self.x("type", "--delay", 30, texto)

    def tecla(self, *teclas):
        self.x("key", *teclas)


# --------------------------------------------------------------------------------------------
# The installation, its server and its programs


class Instalacao:
    def __init__(self, pasta, build, programas, sql, reusa):
        self.pasta = pasta
        nova = not (reusa and (pasta / "mysql" / "bin" / "my.ini").exists())
        if nova:
            if pasta.exists():
                shutil.rmtree(pasta)
            roda([build / "setup" / "tec-setup", pasta, "--source", RAIZ, "--port",
                  porta_livre(), "--no-sample"], stdout=subprocess.DEVNULL)
        ini = (pasta / "mysql" / "bin" / "my.ini").read_text()
        self.socket = re.search(r"^socket=(.*)$", ini, re.M).group(1)
        self.pidfile = Path(re.search(r"^pid-file=(.*)$", ini, re.M).group(1))
        if nova:
            with open(sql) as f:
                roda(self.cliente("tec"), stdin=f)
        for nome in ("Velmora", "Dravik"):
            shutil.copy2(programas[nome], pasta / nome)
        shutil.copy2(programas["Pellaro"], pasta / "mysql" / "bin" / "Pellaro")

    def cliente(self, banco=""):
        args = ["mariadb", "--socket=" + self.socket, "--user=" + getpass.getuser(), "--batch",
                "--skip-column-names"]
        return args + ([banco] if banco else [])

    def sql(self, texto, banco="tec"):
        return saida_de(self.cliente(banco) + ["-e", texto])

    def valor(self, texto):
        return self.sql(texto).strip()

    def linhas_tec(self):
        return int(self.valor("SELECT COUNT(*) FROM tec"))

    def perfil(self, comandos, vezes):
        """The server's time (ms) for each statement of `comandos`, run `vezes` times over in
        one session: a list per statement."""
        texto = "SET profiling_history_size = 100; SET profiling = 1;\n"
        for _ in range(vezes):
            texto += "".join(c.rstrip().rstrip(";") + ";\n" for c in comandos)
        texto += "SELECT 'PERFIS';\nSHOW PROFILES;\n"
        saida = subprocess.run(self.cliente("tec"), input=texto, capture_output=True,
                               text=True, check=True).stdout
        duracoes = []
        for linha in saida.split("PERFIS\n", 1)[1].splitlines():
            partes = linha.split("\t")
            if len(partes) >= 2:
                duracoes.append(float(partes[1]) * 1000)
        n = len(comandos)
        duracoes = duracoes[:n * vezes]  # then the marker
        return [duracoes[i::n] for i in range(n)]

    # The statements the programs send, from the server's general log.
    def registra(self, ligado):
        if ligado:
            self.sql("SET GLOBAL log_output = 'TABLE'; TRUNCATE mysql.general_log; "
                     "SET GLOBAL general_log = 1", "mysql")
        else:
            self.sql("SET GLOBAL general_log = 0", "mysql")

    def registrados(self):
        usuario = getpass.getuser()
        texto = self.sql("SELECT REPLACE(REPLACE(CONVERT(argument USING utf8mb4), '\\n', ' '), "
                         "'\\t', ' ') FROM mysql.general_log WHERE command_type IN "
                         "('Query', 'Execute') AND user_host NOT LIKE '%s%%' ORDER BY event_time"
                         % usuario, "mysql")
        self.sql("TRUNCATE mysql.general_log", "mysql")
        return [linha for linha in texto.splitlines() if linha.strip()]

    def linhas_lidas_tec(self):
        """Tariff rows the server read since the last call (per-table statistics)."""
        texto = self.valor("SELECT IFNULL(SUM(ROWS_READ), 0) FROM information_schema."
                           "TABLE_STATISTICS WHERE TABLE_SCHEMA = 'tec' AND TABLE_NAME = 'tec'")
        self.sql("FLUSH TABLE_STATISTICS")
        return int(texto)

    def carrega_planilha_multipla(self):
        """The worksheet of many additions the bench opens, in place of one saved before."""
        self.sql("DELETE FROM planilha WHERE CODIGO = '%s'; DELETE FROM item WHERE PLANILHA = "
                 "15000; DELETE FROM debito WHERE PLANILHA = 15000" % PLANILHA_MULTIPLA)
        with open(RAIZ / "bench" / "calculator" / "planilha_multipla.sql") as f:
            roda(self.cliente("tec"), stdin=f)
        if int(self.valor("SELECT COUNT(*) FROM item WHERE PLANILHA = 15000")) != ADICOES:
            falha("a amostra não tem posições de uma linha bastantes para a planilha")

    def para_servidor(self):
        try:
            pid = int(self.pidfile.read_text())
        except (OSError, ValueError):
            return
        os.kill(pid, signal.SIGTERM)
        ate(lambda: not Path("/proc/%d" % pid).exists(), 60, "o servidor parar")


class Programa:
    """A program started in a session of its own, ended by its pid."""

    def __init__(self, args, env):
        self.p = subprocess.Popen([str(a) for a in args], env=env, start_new_session=True,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def para(self):
        if self.p.poll() is None:
            os.killpg(self.p.pid, signal.SIGTERM)
            try:
                self.p.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(self.p.pid, signal.SIGKILL)
                self.p.wait()

    def cpu_s(self):
        campos = Path("/proc/%d/stat" % self.p.pid).read_text().rsplit(")", 1)[1].split()
        return (int(campos[11]) + int(campos[12])) / os.sysconf("SC_CLK_TCK")

    def residente_kib(self):
        for linha in Path("/proc/%d/status" % self.p.pid).read_text().splitlines():
            if linha.startswith("VmRSS:"):
                return int(linha.split()[1])
        return 0


# --------------------------------------------------------------------------------------------
# Figures


class Figuras:
    """Each figure's values over the runs, and the ratios of one run."""

    def __init__(self):
        self.valores = {}

    def poe(self, nome, valor):
        self.valores.setdefault(nome, []).append(valor)

    def faixa(self, nome, unidade="ms"):
        v = self.valores.get(nome, [])
        if not v:
            return "-"
        if min(v) == max(v):
            return "%.3g %s" % (v[0], unidade)
        return "%.3g–%.3g %s (mediana %.3g)" % (min(v), max(v), unidade, statistics.median(v))


def mede_tecla(xkeylat, tela, retangulo, tecla, acomodar=400, pode_nao_mudar=False):
    """Last change of the region after the key (or "@x,y" click), in ms; None when the key may
    change nothing there and did not."""
    saida = subprocess.run([str(xkeylat), *[str(n) for n in retangulo], tecla, str(acomodar),
                            "2000" if pode_nao_mudar else "30000"], env=tela.env,
                           capture_output=True, text=True).stdout
    primeira, ultima = (float(n) for n in saida.split()[:2])
    if primeira < 0 and pode_nao_mudar:
        return None
    if primeira < 0:
        tela.foto(tela.fotos / "sem-mudanca.png")
        falha("a tecla %s não mudou a tela em %s (veja sem-mudanca.png)" % (tecla, retangulo))
    return ultima


def partida(xstartlat, tela, titulo, programa):
    saida = subprocess.run([str(xstartlat), titulo, str(PRIMEIRA_LINHA[0]),
                            str(PRIMEIRA_LINHA[1]), AMARELO, "120000", "--", *map(str, programa)],
                           env=tela.env, capture_output=True, text=True).stdout
    # xstartlat ends the program with a signal, which leaves its single-instance lock behind; a
    # user's program closed by hand, or a log-out that empties the runtime folder, does not.
    for resto in Path(tela.env["XDG_RUNTIME_DIR"]).glob(Path(str(programa[0])).name + ".*"):
        resto.unlink()
    janela, pintada = (float(n) for n in saida.split()[:2])
    if janela < 0 or pintada < 0:
        falha("%s não chegou à tela" % programa[0])
    return janela, pintada


def leitura_ordenada(registrados):
    """The client's ordered read of the grid's rows, from the statement the start sent."""
    for linha in registrados:
        m = re.search(r"(SELECT posicao, .*? FROM tec WHERE posicao like '[^']*')", linha)
        if m:
            return m.group(1) + " ORDER BY posicao, tipo, ant"
    falha("a leitura da TEC não está no registro do servidor")


def abre_velmora(tela, inst, fotos, nome):
    velmora = Programa([inst.pasta / "Velmora"], tela.env)
    ate(lambda: tela.janelas(TITULO_VELMORA) and tela.pixel(*PRIMEIRA_LINHA) == AMARELO, 120,
        "a grade do Velmora")
    # The notices of the start close as a user closes them.
    for titulo in ("^Mensagens$", "^Dica do Dia$"):
        for janela in tela.janelas(titulo):
            tela.x("windowactivate", "--sync", janela)
            tela.tecla("Escape")
            ate(lambda: janela not in tela.janelas(titulo), 20, "fechar " + titulo)
    principal = tela.janelas(TITULO_VELMORA)[0]
    tela.x("windowactivate", "--sync", principal)
    tela.parada(ABAIXO_DAS_CAIXAS)
    tela.foto(fotos / (nome + ".png"))
    for x, y in (CAIXA_CODIGO, CAIXA_DESCRICAO):
        if tela.pixel(x, y) != "ffffff":
            falha("a caixa em %d,%d não está onde se espera (veja %s)" % (x, y, fotos))
    return velmora


def vai_ao_inicio(tela):
    """Grid back on chapter 01, the description box empty and focused."""
    tela.clica(*CAIXA_CODIGO)
    tela.digita("01")
    tela.clica(*CAIXA_DESCRICAO)
    tela.parada(ABAIXO_DAS_CAIXAS)


def busca(xkeylat, tela, palavra):
    vai_ao_inicio(tela)
    tela.digita(palavra)
    tela.afasta()
    tela.parada(RETANGULO_DESCRICAO)
    return mede_tecla(xkeylat, tela, ABAIXO_DAS_CAIXAS, "Return")


def piso(xkeylat, tela):
    """One letter typed in the description box, painted."""
    vai_ao_inicio(tela)
    tela.afasta()
    tela.parada(RETANGULO_DESCRICAO)
    return mede_tecla(xkeylat, tela, RETANGULO_DESCRICAO, "a")


def digita_codigo(xkeylat, tela):
    tela.clica(*CAIXA_CODIGO)
    tela.digita("01")
    tela.tecla("BackSpace", "BackSpace")
    tela.afasta()
    tela.parada(ABAIXO_DAS_CAIXAS)
    # A key whose text is found on the same row as before changes only the box.
    teclas = [mede_tecla(xkeylat, tela, ABAIXO_DAS_CAIXAS, d, pode_nao_mudar=True)
              for d in CODIGO]
    return [ms or 0.0 for ms in teclas]


def mede_partida(vezes, tela, inst, xstartlat, ola, f, k):
    # The statement of the start's read, and a start of each to warm the caches.
    inst.registra(True)
    partida(xstartlat, tela, TITULO_VELMORA, [inst.pasta / "Velmora"])
    leitura = leitura_ordenada(inst.registrados())
    inst.registra(False)
    partida(xstartlat, tela, "Ola mundo", [ola, "--fica"])
    for _ in range(vezes):
        oj, op = partida(xstartlat, tela, "Ola mundo", [ola, "--fica"])
        vj, vp = partida(xstartlat, tela, TITULO_VELMORA, [inst.pasta / "Velmora"])
        cliente = statistics.median(inst.perfil([leitura], 3)[0])
        f.poe(k + "partida: olá-mundo na tela", oj)
        f.poe(k + "partida: olá-mundo pintado", op)
        f.poe(k + "partida: Velmora na tela", vj)
        f.poe(k + "partida: Velmora com a grade pintada", vp)
        f.poe(k + "partida: leitura ordenada no cliente", cliente)
        f.poe(k + "razão: na tela / olá-mundo na tela (meta ≤ 1,5)", vj / oj)
        f.poe(k + "razão: grade pintada / (leitura no cliente + olá-mundo pintado) "
              "(meta ≤ 1,3)", vp / (cliente + op))


def mede_buscas(vezes, tela, inst, xkeylat, fotos, f, k):
    f.poe(k + "busca %s: a primeira após a partida" % PALAVRAS[0],
          busca(xkeylat, tela, PALAVRAS[0]))
    for _ in range(vezes):
        pisos = piso(xkeylat, tela)
        f.poe(k + "piso: uma letra na caixa de descrição", pisos)
        for palavra in PALAVRAS:
            ms = busca(xkeylat, tela, palavra)
            f.poe(k + "busca %s (Return até a grade parar)" % palavra, ms)
            f.poe(k + "razão: busca %s / piso" % palavra, ms / pisos)
        teclas = digita_codigo(xkeylat, tela)
        f.poe(k + "código %s: a tecla mais lenta" % CODIGO, max(teclas))
        f.poe(k + "código %s: a 2.ª tecla (recarga do escopo)" % CODIGO, teclas[1])
        f.poe(k + "razão: tecla mais lenta do código / piso", max(teclas) / pisos)
    tela.foto(fotos / (k.strip() + "-codigo.png"))

    # The tariff rows a typed code makes the server read, and what it sends.
    inst.sql("SET GLOBAL userstat = 1")
    inst.linhas_lidas_tec()
    digita_codigo(xkeylat, tela)
    f.poe(k + "código %s: linhas da TEC lidas no servidor (meta 0)" % CODIGO,
          inst.linhas_lidas_tec())
    inst.registra(True)
    digita_codigo(xkeylat, tela)
    f.poe(k + "código %s: comandos enviados" % CODIGO, len(inst.registrados()))
    # The statements of each search, timed in one client session.
    for palavra in PALAVRAS:
        busca(xkeylat, tela, palavra)
        comandos = inst.registrados()
        tela.foto(fotos / ("%s-busca-%s.png" % (k.strip(), palavra)))
        tempos = inst.perfil(comandos, vezes)
        cliente = [sum(t[vez] for t in tempos) for vez in range(vezes)]
        for ms in cliente:
            f.poe(k + "busca %s: seus %d comandos no cliente" % (palavra, len(comandos)), ms)
        for b, p, c in zip(f.valores[k + "busca %s (Return até a grade parar)" % palavra],
                           f.valores[k + "piso: uma letra na caixa de descrição"], cliente):
            f.poe(k + "razão: busca %s / (3 × piso + comandos no cliente) (meta ≤ 1)"
                  % palavra, b / (3 * p + c))
    inst.registra(False)
    f.poe(k + "razão: primeira busca / mediana das seguintes (meta ≤ 2)",
          f.valores[k + "busca %s: a primeira após a partida" % PALAVRAS[0]][0] /
          statistics.median(f.valores[k + "busca %s (Return até a grade parar)"
                                      % PALAVRAS[0]]))


def mede_velmora(args, tela, inst, xkeylat, xstartlat, ola, fotos, f, rotulo):
    partes = args.partes.split(",")
    k = rotulo + " "
    # Pellaro first, as at log-on: it runs the server.
    pellaro = Programa([inst.pasta / "mysql" / "bin" / "Pellaro"], tela.env)
    ate(lambda: inst.pidfile.exists(), 60, "o servidor do Pellaro")
    try:
        linhas = inst.linhas_tec()
        print("\n== %s: %d linhas da TEC" % (rotulo, linhas), flush=True)
        if "partida" in partes:
            mede_partida(args.vezes, tela, inst, xstartlat, ola, f, k)
        if not {"ocioso", "busca", "calculadora"} & set(partes):
            return
        velmora = abre_velmora(tela, inst, fotos, rotulo + "-velmora")
        try:
            f.poe(k + "memória residente do Velmora", velmora.residente_kib() / 1024)
            f.valores.setdefault("linhas", {})[rotulo] = (linhas, velmora.residente_kib())
            if "ocioso" in partes:
                antes = velmora.cpu_s()
                t0 = time.monotonic()
                time.sleep(args.ocioso)
                uso = (velmora.cpu_s() - antes) / (time.monotonic() - t0) * 100
                f.poe(k + "Velmora ocioso, % de um núcleo (meta < 0,5)", uso)
            if "busca" in partes:
                mede_buscas(args.vezes, tela, inst, xkeylat, fotos, f, k)
                # With the descriptions the search holds.
                f.poe(k + "memória residente do Velmora depois das buscas",
                      velmora.residente_kib() / 1024)
                f.valores.setdefault("linhas-busca", {})[rotulo] = (linhas,
                                                                   velmora.residente_kib())
            if "calculadora" in partes and rotulo == "1x":
                inst.carrega_planilha_multipla()
                mede_dravik(args.vezes, tela, inst, xkeylat, ola, fotos, f, k)
        finally:
            velmora.para()
    finally:
        pellaro.para()
        inst.para_servidor()


# --------------------------------------------------------------------------------------------
# Dravik, started from Velmora's "Cálculo"


def calcular_e_aba(xkeylat, tela, pagina, calcular, aba, outra, f, nome):
    """Calcular, with the tab that shows its figures clicked right after it: the tab's page is
    painted once Calcular is done. Next to that tab shown alone, from the other one. Calcular
    changes nothing on the tab in front of its own (a field left recalculates already), and the
    box the focus returns to shows its cursor a blink later."""
    tela.paira(*calcular)
    com = mede_tecla(xkeylat, tela, pagina, "@%d,%d+@%d,%d" % (calcular + aba))
    f.poe(nome + "Calcular e a aba de seus números (até a aba parar)", com)
    tela.clica(*outra)
    tela.paira(*aba)
    so = mede_tecla(xkeylat, tela, pagina, "@%d,%d" % aba)
    f.poe(nome + "a aba de seus números sozinha", so)
    f.poe(nome + "razão: Calcular e a aba / a aba sozinha", com / so)


def salva_e_fecha(xkeylat, tela, salvar, lista, fotos, f, nome):
    """"Salvar Planilha" asks whether to save a new worksheet; "Não" saves this one, and the save
    lasts until its message is painted. The message closed, the worksheet closes."""
    tela.clica(*salvar)
    pergunta = ate(lambda: tela.janelas(TITULO_PERGUNTA), 30, "a pergunta do Salvar")[0]
    tela.parada(None)
    qx, qy, qw, qh = tela.geometria(pergunta)
    nao = (qx + qw - 53, qy + qh - 22)
    tela.paira(*nao)
    f.poe(nome + "Salvar Planilha (Não para nova planilha até a mensagem)",
          mede_tecla(xkeylat, tela, (0, 0) + TELA, "@%d,%d" % nao))
    tela.foto(fotos / "dravik-salva.png")
    tela.tecla("Return")
    ate(lambda: not [j for j in tela.janelas(TITULO_DRAVIK) if j != lista], 30,
        "a planilha fechar")


def altera_calcula_e_salva(xkeylat, tela, lista, fotos, f, nome, valor, campo, pagina, calcular,
                           aba, outra, salvar, foto):
    """Another value typed in `campo` and the field left, then Calcular seen on `aba` (from
    `outra`, its yardstick), then the save."""
    tela.clica(*campo, 3)
    tela.digita(valor)
    tela.tecla("Tab")
    calcular_e_aba(xkeylat, tela, pagina, calcular, aba, outra, f, nome)
    tela.foto(fotos / foto)
    salva_e_fecha(xkeylat, tela, salvar, lista, fotos, f, nome)


def planilha_aberta(tela, lista):
    janela = ate(lambda: [j for j in tela.janelas(TITULO_DRAVIK) if j != lista], 30,
                 "a planilha")[0]
    return tela.geometria(janela)


def janelas_novas(xkeylat, tela, ola, vezes):
    """The yardstick of opening a worksheet: Return in another program's small window opens a
    dialog made anew of the worksheet's size, with one box focused (bench_OlaMundo --janelas)."""
    programa = Programa([ola, "--janelas"], tela.env)
    try:
        lista = ate(lambda: tela.janelas("^Ola lista$"), 30, "a lista do olá-mundo")[0]
        tempos = []
        for _ in range(vezes):
            tela.x("windowactivate", "--sync", lista)
            tela.afasta()
            tela.parada(None)
            tempos.append(mede_tecla(xkeylat, tela, (0, 0) + TELA, "Return"))
            tela.tecla("Escape")
            ate(lambda: not tela.janelas("^Ola janela$"), 30, "a janela do olá-mundo fechar")
        return tempos
    finally:
        programa.para()


def mede_dravik(vezes, tela, inst, xkeylat, ola, fotos, f, k):
    tela.clica(*BOTAO_CALCULO)
    lista = ate(lambda: tela.janelas(TITULO_DRAVIK), 60, "a lista de planilhas do Dravik")[0]
    tela.parada(None)
    lx, ly, lw, lh = tela.geometria(lista)
    tela.foto(fotos / "dravik-lista.png")
    # The sample worksheet: "Visualizar Planilha" opens the one selected first in the list.
    nome = k + "Dravik, planilha de exemplo: "
    visualizar = (lx + 70, ly + lh - 55)
    for vez in range(vezes):
        tela.paira(*visualizar)
        f.poe(nome + "abrir", mede_tecla(xkeylat, tela, (0, 0) + TELA, "@%d,%d" % visualizar))
        x, y, w, h = planilha_aberta(tela, lista)
        tela.foto(fotos / "dravik-planilha.png")
        # Another freight, then Calcular, seen on the Totais tab.
        tela.clica(x + 73, y + 166)
        altera_calcula_e_salva(xkeylat, tela, lista, fotos, f, nome, "10001" if vez % 2 == 0
                               else "10000", campo=(x + 320, y + 216),
                               pagina=(x, y + 180, w, h - 220), calcular=(x + 36, y + h - 15),
                               aba=(x + 563, y + 150), outra=(x + 73, y + 150),
                               salvar=(x + w - 120, y + h - 22), foto="dravik-calculada.png")

    # The worksheet of 200 additions: its code typed in the list and Enter.
    nome = k + "Dravik, planilha de %d adições: " % ADICOES
    codigo = (lx + 320, ly + 233)
    pisos = janelas_novas(xkeylat, tela, ola, vezes)
    for vez in range(vezes):
        tela.clica(*codigo)
        tela.tecla("ctrl+a")
        tela.digita(PLANILHA_MULTIPLA)
        tela.afasta()
        tela.parada(None)
        abrir = mede_tecla(xkeylat, tela, (0, 0) + TELA, "Return")
        f.poe(nome + "abrir", abrir)
        f.poe(nome + "piso: uma janela nova do mesmo tamanho (olá-mundo)", pisos[vez])
        f.poe(nome + "razão: abrir / janela nova", abrir / pisos[vez])
        x, y, w, h = planilha_aberta(tela, lista)
        tela.foto(fotos / "dravik-multipla.png")
        # Another capatazia, then Calcular, seen on the Resumo tab.
        altera_calcula_e_salva(xkeylat, tela, lista, fotos, f, nome, "130" if vez % 2 == 0
                               else "120", campo=(x + 180, y + 253),
                               pagina=(x, y + 100, w, h - 150), calcular=(x + 48, y + h - 20),
                               aba=(x + 349, y + 72), outra=(x + 74, y + 72),
                               salvar=(x + w - 142, y + h - 20),
                               foto="dravik-multipla-calculada.png")
    tela.x("windowactivate", "--sync", lista)
    tela.tecla("Escape")


# --------------------------------------------------------------------------------------------


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build")
    p.add_argument("--programas")
    p.add_argument("--vezes", type=int, default=5)
    p.add_argument("--copias", default="1,10")
    p.add_argument("--ocioso", type=float, default=30)
    p.add_argument("--saida")
    p.add_argument("--partes", default="partida,ocioso,busca,calculadora")
    p.add_argument("--reusa", action="store_true",
                   help="as instalações já feitas em --saida, com os programas copiados de novo")
    args = p.parse_args()
    build = (RAIZ / args.build).resolve() if not Path(args.build).is_absolute() else Path(args.build)
    for programa in ("Xvfb", "xdotool", "xwininfo", "xprop", "import", "cc", "mariadb"):
        if not shutil.which(programa):
            falha("falta o programa %s" % programa)
    ola = build / "bench" / "browser" / "bench_OlaMundo"
    if not ola.exists():
        falha("construa antes: cmake --build %s --target bench" % args.build)
    origem = Path(args.programas) if args.programas else None
    programas = {
        "Velmora": origem / "Velmora" if origem else build / "browser" / "Velmora",
        "Dravik": origem / "Dravik" if origem else build / "calculator" / "Dravik",
        "Pellaro": origem / "Pellaro" if origem else build / "manager" / "Pellaro",
    }
    saida = Path(args.saida) if args.saida else Path(tempfile.mkdtemp(prefix="bench-tela-"))
    saida.mkdir(parents=True, exist_ok=True)
    xkeylat, xstartlat = ferramentas(build / "bench" / "screen")
    f = Figuras()
    tela = Tela(saida / "sessao")
    try:
        for copias in (int(c) for c in args.copias.split(",")):
            rotulo = "%dx" % copias
            inst = Instalacao(saida / ("instalacao-" + rotulo), build, programas,
                              amostra(build, copias), args.reusa)
            mede_velmora(args, tela, inst, xkeylat, xstartlat, ola, saida, f, rotulo)
    finally:
        tela.fecha()
    print()
    linhas = f.valores.pop("linhas", {})
    linhas_busca = f.valores.pop("linhas-busca", {})
    for nome in sorted(f.valores):
        unidade = "MiB" if "memória" in nome else "" if ("razão" in nome or "%" in nome or
                                                        "linhas" in nome or "comandos enviados"
                                                        in nome) else "ms"
        print("%-100s %s" % (nome, f.faixa(nome, unidade)))
    for nome, medidas in (("depois da partida", linhas), ("depois das buscas", linhas_busca)):
        if "1x" in medidas and "10x" in medidas:
            (l1, m1), (l10, m10) = medidas["1x"], medidas["10x"]
            print("%-100s %.0f bytes (meta ≤ 1024)" % (
                "memória por linha da TEC (10x − 1x), " + nome, (m10 - m1) * 1024 / (l10 - l1)))
    print("\nfotos e instalações em", saida)


if __name__ == "__main__":
    main()
