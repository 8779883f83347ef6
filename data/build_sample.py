#!/usr/bin/env python3
"""Writes the sample data of database tec as SQL.

Input: the NCM nomenclature as CSV (columns codigo, codigoPai, descricao, nivel, ehFolha).
Output: INSERT statements for every table of the schema. The tariff lines, their codes and
descriptions are the real nomenclature; rates, notes, currencies and every other text are
sample data made up here, deterministic for a given input and build date.

Reference tables are emptied and refilled. The users' own tables (favourites, worksheets,
counters) only receive their example rows while they are empty, so a reload keeps user data.
"""

import argparse
import csv
import datetime
import re
import sys
import zlib

BATCH = 400

# ------------------------------------------------------------------------------------------
# SQL and RTF text helpers
# ------------------------------------------------------------------------------------------


def sql_value(value):
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (int, float)):
        return repr(value)
    if isinstance(value, datetime.date):
        return "'" + value.isoformat() + "'"
    text = str(value)
    text = (text.replace("\\", "\\\\").replace("'", "\\'").replace("\0", "\\0")
            .replace("\n", "\\n").replace("\r", "\\r").replace("\x1a", "\\Z"))
    return "'" + text + "'"


class SqlWriter:
    def __init__(self, out):
        self.out = out
        self.counts = {}

    def line(self, text=""):
        self.out.write(text + "\n")

    def clear(self, table):
        self.line(f"DELETE FROM `{table}`;")

    def insert(self, table, columns, rows, only_if_empty=False):
        """Multi-row INSERTs. With only_if_empty the rows go in only when the table is empty."""
        rows = list(rows)
        self.counts[table] = self.counts.get(table, 0) + len(rows)
        if not rows:
            return
        cols = ", ".join(f"`{c}`" for c in columns)
        if only_if_empty:
            for r in rows:
                values = ", ".join(sql_value(v) for v in r)
                self.line(f"INSERT INTO `{table}` ({cols}) SELECT {values} FROM DUAL"
                          f" WHERE @vazio_{table};")
            return
        for start in range(0, len(rows), BATCH):
            values = ",\n".join("(" + ", ".join(sql_value(v) for v in r) + ")"
                                 for r in rows[start:start + BATCH])
            self.line(f"INSERT INTO `{table}` ({cols}) VALUES\n{values};")

    def mark_empty(self, table):
        self.line(f"SET @vazio_{table} = (SELECT COUNT(*) = 0 FROM `{table}`);")


def rtf(*paragraphs):
    """A small RTF document; the first paragraph is bold. Non-ASCII goes out as escapes."""
    def esc(text):
        out = []
        for ch in text:
            code = ord(ch)
            if ch in "\\{}":
                out.append("\\" + ch)
            elif code < 128:
                out.append(ch)
            elif code < 256:
                out.append(f"\\'{code:02x}")
            else:
                out.append(f"\\u{code if code < 32768 else code - 65536}?")
        return "".join(out)

    body = "\\b " + esc(paragraphs[0]) + "\\b0\\par\n"
    body += "".join(esc(p) + "\\par\n" for p in paragraphs[1:])
    header = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n"
    return header + body + "}"


def pick(salt, key, choices):
    return choices[zlib.crc32(f"{salt}:{key}".encode()) % len(choices)]


def chance(salt, key, per_thousand):
    return zlib.crc32(f"{salt}:{key}".encode()) % 1000 < per_thousand


def dotted(code):
    """NCM digits to the tariff's position notation: 01, 0101, 0101.2, 0101.21, 0101.21.0,
    0101.21.00."""
    if len(code) <= 4:
        return code
    text = code[:4] + "." + code[4:6]
    if len(code) > 6:
        text += "." + code[6:]
    return text


def plain(text):
    """Upper case without accents, as the explanatory-note search text is kept."""
    table = str.maketrans("ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ", "AAAAAEEEEIIIIOOOOOUUUUCN")
    return text.upper().translate(table)


# ------------------------------------------------------------------------------------------
# Note tables and note-code lists
# ------------------------------------------------------------------------------------------

NOTE_TABLES = {
    # note table: (tariff list column, subject of the sample notes)
    "ii": ("obsii", "Imposto de Importação"),
    "ipi": ("obsipi", "Imposto sobre Produtos Industrializados"),
    "icms": ("obsicms", "ICMS na importação"),
    "dumping": ("obsdumping", "Defesa comercial"),
    "gatt": ("obsgatt", "Consolidação GATT/OMC"),
    "sgpc": ("obssgpc", "Sistema Global de Preferências Comerciais"),
    "secex": ("obssecex", "Tratamento administrativo"),
    "nve": ("obsnve", "Nomenclatura de Valor Aduaneiro e Estatística"),
    "mercosul": ("obsmercosul", "Regime do Mercosul"),
    "pis": ("obspis", "PIS/PASEP e COFINS na importação"),
    "cide": ("obscide", "CIDE-Combustíveis"),
    "tau": ("obstau", "Tarifa de Utilização"),
    "anvisa": ("tobsanvisa", "Anuência da ANVISA"),
    "mapa": ("tobsmapa", "Anuência do MAPA"),
}
NOTES_PER_TABLE = 12
# Siscomex notes carry "@", consenting-agency notes "#".
SECEX_CODES = [f"@{n:02d}" for n in range(1, 7)] + [f"#{n:02d}" for n in range(1, 7)]


def note_codes(table):
    return SECEX_CODES if table == "secex" else [f"{n:03d}" for n in range(1, NOTES_PER_TABLE + 1)]


def note_list(table, code):
    """A note-code list for one tariff line, or None; about one line in eight has one."""
    if not chance(table, code, 125):
        return None
    codes = note_codes(table)
    first = zlib.crc32(f"{table}-list:{code}".encode()) % len(codes)
    count = 1 + zlib.crc32(f"{table}-n:{code}".encode()) % 3
    return "".join(codes[(first + k) % len(codes)] + " " for k in range(count))


def write_note_tables(w):
    for table, (_, subject) in NOTE_TABLES.items():
        rows = []
        for c, cod in enumerate(note_codes(table), start=1):
            act = f"Ato de exemplo nº {c * 37 % 900 + 100}/2024"
            rows.append((c, cod, act, rtf(f"{subject} - nota {cod}", act + ".",
                                          "Texto de exemplo, sem valor legal.")))
        w.clear(table)
        w.insert(table, ["c", "cod", "descricao", "obs"], rows)


# ------------------------------------------------------------------------------------------
# Tariff
# ------------------------------------------------------------------------------------------

TEC_COLUMNS = ["c", "cod", "posicao", "tipo", "ant", "nex", "naladi", "descricao", "ii", "ipi",
               "icms", "gatt", "sgpc", "dumping", "secex", "nve", "aladi", "pis", "confins",
               "cide", "tsiscomex", "mercosul", "um", "bk", "conv", "datainc", "obsex"] + [
                   col for col, _ in NOTE_TABLES.values()]
EX_KINDS = [42, 41, 40, 30]
CONV_CODES = [1, 2, 3, 4, 5, 6]
ALADI_TABS = [11, 12, 13]


def ii_rate(chapter, code):
    if chapter <= 24:
        return pick("ii", code, ["0", "2", "4", "6", "8", "10", "12", "14"])
    if chapter <= 27:
        return pick("ii", code, ["0", "2", "4"])
    if chapter <= 40:
        return pick("ii", code, ["0", "2", "4", "6", "8", "10", "12", "14"])
    if chapter <= 67:
        return pick("ii", code, ["10", "12", "14", "16", "18", "20", "35"])
    if chapter <= 83:
        return pick("ii", code, ["4", "6", "8", "10", "12", "14", "16"])
    if chapter <= 90:
        return pick("ii", code, ["0", "2", "14", "16", "18", "20"])
    return pick("ii", code, ["12", "14", "16", "18", "20", "35"])


def ipi_rate(chapter, code):
    if chapter <= 24 and chance("ipi-nt", code, 700):
        return "NT"
    return pick("ipi", code, ["0", "0", "3,25", "5", "6,5", "9,75", "10", "15", "20"])


def pis_cofins(code):
    if chance("pis-special", code, 30):
        text = pick("pis-kind", code, ["Reduz", "Eleva", "Fixada"])
        return text, text
    return pick("pis", code, [("2,1", "9,65"), ("2,1", "9,65"), ("2,1", "9,65"), ("2,62", "12,57"),
                              ("0", "0")])


def unit(chapter, code):
    if chapter == 1:
        return "UN"
    if chapter == 22:
        return "L"
    if chapter == 64:
        return "PARES"
    if 84 <= chapter <= 92:
        return pick("um", code, ["UN", "UN", "UN", "KG"])
    return "KG"


def bk_mark(chapter, code):
    if code.startswith(("8471", "8473", "8517", "8542")):
        return "BIT"
    if chapter in (84, 85, 90) and chance("bk", code, 300):
        return "BK"
    return ""


def item_line(chapter, code):
    """Rates and markers of an item line (tipo 3)."""
    pis, cofins = pis_cofins(code)
    values = {
        "ii": ii_rate(chapter, code),
        "ipi": ipi_rate(chapter, code),
        "pis": pis,
        "confins": cofins,
        "um": unit(chapter, code),
        "bk": bk_mark(chapter, code),
        "gatt": pick("gatt", code, ["35", "35", "20", "55", ""]),
        "sgpc": "20" if chance("sgpc", code, 80) else "",
        "dumping": "Antidumping" if chance("dumping", code, 15) else "",
        "nve": "SIM" if chance("nvecol", code, 60) else "",
        "cide": "CIDE" if code.startswith("2710") else "",
        "tsiscomex": "LI" if chance("tsis", code, 40) else "",
        "mercosul": "Regime de exceção ao Mercosul" if chance("mercosul", code, 10) else "",
        "icms": "",
        "secex": "",
        "aladi": "",
        "conv": "",
        "obsex": "",
    }
    for table, (column, _) in NOTE_TABLES.items():
        values[column] = note_list(table, code)
    if values["obsicms"]:
        values["icms"] = "18"
    if values["obssecex"]:
        values["secex"] = "LI" if "@" in values["obssecex"] else "Anuência"
    if chance("aladi", code, 15):
        values["aladi"] = "ALADI"
    if chance("conv", code, 20):
        values["conv"] = str(pick("conv-code", code, CONV_CODES))
        values["obsex"] = values["ii"]
    return values


def clean_description(text):
    # A few descriptions of the source carry tab escapes (outros\tinvertebrados): a blank.
    return re.sub(r"\s*(\\t)+\s*", " ", text).strip()


def read_nomenclature(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = [(r["codigo"], r["codigoPai"], clean_description(r["descricao"]), int(r["nivel"]))
                for r in csv.DictReader(f)]
    if not rows:
        sys.exit("build_sample: the nomenclature file is empty")
    return rows


def item_prefix(code, parent):
    """The tariff's mark of a subdivision's level: "- " for a first-level subheading of the
    harmonised system, "- - " for a second-level one; headings and the national items and
    subitems (seventh and eighth digits) have none. The description search looks for words
    right after these marks."""
    if len(code) == 5:
        return "- "
    if len(code) in (6, 8) and len(parent) in (4, 5):
        # An eight-digit code straight under a heading or a five-digit subheading is the
        # six-digit subheading itself, written in full.
        return "- " if len(parent) == 4 else "- - "
    return ""


def tariff_lines(nomenclature):
    """The lines of table tec, in reading order, as dictionaries."""
    known = {code for code, _, _, _ in nomenclature}
    lines = []

    def add(code, tipo, descricao, **extra):
        line = {"posicao": dotted(code), "tipo": tipo, "ant": 0, "nex": 0, "descricao": descricao,
                "datainc": datetime.date(2022, 4, 1)}
        line.update(extra)
        lines.append(line)
        return line

    for code, parent, descricao, nivel in nomenclature:
        chapter = int(code[:2])
        if len(code) == 2:
            add(code, 0, descricao.upper())
        elif len(code) == 4:
            add(code, 1, descricao)
        elif len(code) < 8:
            add(code, 2, item_prefix(code, parent) + descricao)
        else:
            if parent == code[:2] and code[:4] not in known:
                # A heading without subdivisions has only its item in the nomenclature.
                add(code[:4], 1, descricao)
            values = item_line(chapter, code)
            add(code, 3, item_prefix(code, parent) + descricao, **values)
            if chance("ex", code, 12):
                # An Ex line keeps its item's rates and notes except the one it reduces.
                kind = pick("ex-kind", code, EX_KINDS)
                ex = dict(values, ant=1, nex=1, datainc=datetime.date(2024, 1, 15))
                if kind == 42:
                    ex["ii"] = "2"
                elif kind == 41:
                    ex["ipi"] = "0"
                add(code, kind, "Ex 001 - Exemplo de destaque tarifário da posição", **ex)
            if values["aladi"]:
                add(code, 50, "NALADI/SH " + dotted(code), naladi="10")
    # Ex lines follow their item, NALADI lines sort last: keep the programs' reading order.
    lines.sort(key=lambda l: (l["posicao"], l["tipo"], l["ant"]))
    for c, line in enumerate(lines, start=1):
        line["c"] = c
        line["cod"] = 100000 + c
    return lines


# Letters and digits for the chapters of the copies of a larger tariff; both the database's
# collation and plain character order put digits before letters, as they do for real codes.
COPY_FIRST = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
COPY_SECOND = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
MAX_COPIES = 10
COPY_OFFSET = 1000000


def copy_chapter(copy, chapter):
    """The two-character chapter that stands for `chapter` in copy 1..9 of the tariff. It always
    starts with a letter, so it never meets a real chapter, and no two copies share one."""
    n = (copy - 1) * 100 + int(chapter)
    return COPY_FIRST[n // len(COPY_SECOND)] + COPY_SECOND[n % len(COPY_SECOND)]


def copied_lines(lines, copies):
    """The tariff lines followed by copies - 1 replicas under new codes (a larger tariff for the
    benchmarks): the same descriptions and rates, chapters renamed by copy_chapter, c and cod
    moved past every earlier copy."""
    for line in lines:
        yield line
    for copy in range(1, copies):
        for line in lines:
            replica = dict(line)
            replica["posicao"] = copy_chapter(copy, line["posicao"][:2]) + line["posicao"][2:]
            replica["c"] = line["c"] + copy * COPY_OFFSET
            replica["cod"] = line["cod"] + copy * COPY_OFFSET
            yield replica


def write_tec(w, lines, copies=1):
    w.clear("tec")
    w.insert("tec", TEC_COLUMNS,
             ([line.get(col) for col in TEC_COLUMNS] for line in copied_lines(lines, copies)))


# ------------------------------------------------------------------------------------------
# Convergence, agreements
# ------------------------------------------------------------------------------------------


def year_column(year):
    return "x" + str(year)[1:]


def write_convergencia(w, last_year):
    # The schema holds the year columns up to x040.
    for year in range(2041, last_year + 1):
        w.line(f"ALTER TABLE `convergencia` ADD COLUMN IF NOT EXISTS `{year_column(year)}` "
               f"VARCHAR(6) NULL AFTER `{year_column(year - 1)}`;")
    years = list(range(1998, last_year + 1))
    columns = ["C", "Cod"] + [year_column(y) for y in years] + ["tabela"]
    rows = []
    for c, cod in enumerate(CONV_CODES + ALADI_TABS, start=1):
        values = []
        for y in years:
            if cod in ALADI_TABS:
                values.append(str(pick("margem", f"{cod}{y}", [20, 40, 60, 80, 100])))
            elif cod == CONV_CODES[-1] and y >= 2020:
                values.append("")  # no convergence rate: the line's obsex is shown
            else:
                values.append(str(max(0, 20 - (y - 1998) // 3 - cod)))
        rows.append([c, cod] + values + ["ALADI" if cod in ALADI_TABS else "TEC"])
    w.clear("convergencia")
    w.insert("convergencia", columns, rows)


PARTNERS = [(1, "Argentina"), (2, "Bolívia"), (3, "Chile"), (4, "Colômbia"), (5, "Paraguai"),
            (6, "Uruguai"), (7, "Preferência Regional")]


def write_agreements(w, lines):
    w.clear("paises")
    w.insert("paises", ["cod", "Pais", "Descricao"], [
        (cod, name, rtf(f"Acordo com {name}", "Texto de exemplo sobre o acordo.")
         if cod % 2 else f"Acordo de complementação econômica com {name} (exemplo).")
        for cod, name in PARTNERS])
    w.clear("msg")
    w.insert("msg", ["Cod", "Descricao"], [
        (1, rtf("Observação 1", "Margem aplicável somente a produtos com certificado de origem.")),
        (2, "Preferência limitada a cotas anuais (exemplo)."),
    ])
    rows = []
    for line in lines:
        if line["tipo"] == 3 and line.get("aladi"):
            for pais in (1, 3, 7):
                c = len(rows) + 1
                rows.append((c, c, line["posicao"], pais, 1 + c % 2, pick("tab", c, ALADI_TABS)))
    w.clear("aladi")
    w.insert("aladi", ["C", "COD", "Posi", "Pais", "Msg", "Tab"], rows)


# ------------------------------------------------------------------------------------------
# Book texts, explanatory notes, translations, index
# ------------------------------------------------------------------------------------------


def write_book_texts(w, lines):
    chapters = [l for l in lines if l["tipo"] == 0]
    w.clear("notas")
    w.insert("notas", ["COD", "capitulo", "descricao"], [
        (n, l["posicao"], rtf(f"Notas do Capítulo {l['posicao']}", l["descricao"].capitalize(),
                              "1. Texto de exemplo das notas deste Capítulo, sem valor legal."))
        for n, l in enumerate(chapters, start=1) if not chance("notas", l["posicao"], 100)])
    w.clear("sumario")
    w.insert("sumario", ["COD", "descricao"], [(1, rtf("Sumário", *[
        f"Capítulo {l['posicao']} - {l['descricao'].capitalize()}" for l in chapters]))])
    w.clear("regras")
    w.insert("regras", ["COD", "descricao"], [(1, rtf(
        "Regras Gerais para Interpretação do Sistema Harmonizado",
        "1. Os títulos das Seções, Capítulos e Subcapítulos têm apenas valor indicativo.",
        "Texto de exemplo, sem valor legal."))])
    heads = [l for l in lines if l["tipo"] in (0, 1)]
    w.clear("nesh")
    w.insert("nesh", ["c", "posicao", "descricao", "extra"], [
        (n, l["posicao"], rtf(f"Notas explicativas - {l['posicao']}", l["descricao"],
                              "Texto de exemplo das notas explicativas."), plain(l["descricao"]))
        for n, l in enumerate(heads, start=1)])


TRANSLATIONS = [
    ("01", "LIVE ANIMALS", "ANIMALES VIVOS"),
    ("0101", "Live horses, asses, mules and hinnies.",
     "Caballos, asnos, mulos y burdéganos, vivos."),
    ("0101.2", "- Horses:", "- Caballos:"),
    ("0101.21.00", "- - Pure-bred breeding animals", "- - Reproductores de raza pura"),
    ("0101.29.00", "- - Other", "- - Los demás"),
    ("0101.30.00", "- Asses", "- Asnos"),
    ("0101.90.00", "- Other", "- Los demás"),
    ("0102", "Live bovine animals.", "Animales vivos de la especie bovina."),
    ("17", "SUGARS AND SUGAR CONFECTIONERY", "AZÚCARES Y ARTÍCULOS DE CONFITERÍA"),
    ("1701", "Cane or beet sugar and chemically pure sucrose, in solid form.",
     "Azúcar de caña o de remolacha y sacarosa químicamente pura, en estado sólido."),
    ("1701.14.00", "- - Other cane sugars", "- - Los demás azúcares de caña"),
    ("84", "NUCLEAR REACTORS, BOILERS, MACHINERY AND MECHANICAL APPLIANCES",
     "REACTORES NUCLEARES, CALDERAS, MÁQUINAS, APARATOS Y ARTEFACTOS MECÁNICOS"),
    ("8471", "Automatic data processing machines and units thereof.",
     "Máquinas automáticas para tratamiento o procesamiento de datos y sus unidades."),
]


# Made-up goods for the lines without a translation above, so that each language has a row
# for every line of the tariff to find by code and by words: one kind of goods per group of
# chapters (the first chapter of each group).
SAMPLE_GOODS = [
    (1, "animals", "animales"), (6, "plants", "plantas"), (15, "oils", "aceites"),
    (16, "foodstuffs", "alimentos"), (25, "minerals", "minerales"),
    (28, "chemicals", "productos químicos"), (39, "plastics", "plástico"),
    (41, "leather", "cuero"), (44, "wood", "madera"), (47, "paper", "papel"),
    (50, "fabrics", "tejidos"), (64, "footwear", "calzado"), (68, "glass", "vidrio"),
    (71, "jewellery", "joyería"), (72, "metals", "metales"), (84, "machines", "máquinas"),
    (86, "vehicles", "vehículos"), (90, "instruments", "instrumentos"), (93, "arms", "armas"),
    (94, "furniture", "muebles"), (97, "works of art", "objetos de arte"),
]


def sample_goods(code):
    chapter = int(code[:2])
    return next((en, es) for first, en, es in reversed(SAMPLE_GOODS) if chapter >= first)


def write_translations(w, lines):
    translated = {t[0]: t for t in TRANSLATIONS}
    rows = {"tec_ingles": [], "tec_espanhol": []}
    seen = set()

    def add(code, english, spanish):
        seen.add(code)
        rows["tec_ingles"].append((code, english))
        rows["tec_espanhol"].append((code, spanish))

    for line in lines:
        code = line["posicao"]
        if line["tipo"] > 3 or code in seen:
            continue
        if code in translated:
            add(*translated[code])
            continue
        en, es = sample_goods(code)
        if line["tipo"] == 0:
            add(code, f"CHAPTER {code}: {en.upper()} (SAMPLE TEXT)",
                f"CAPÍTULO {code}: {es.upper()} (TEXTO DE EJEMPLO)")
            continue
        dash = "- " * min(max(len(code.replace(".", "")) - 4, 0) // 2, 2)
        add(code, f"{dash}{en.capitalize()} of heading {code[:4]}, item {code} (sample text)",
            f"{dash}{es.capitalize()} de la partida {code[:4]}, ítem {code} (texto de ejemplo)")
    # The translations of lines the nomenclature lacks stay as well.
    for t in TRANSLATIONS:
        if t[0] not in seen:
            add(*t)
    for table in rows:
        w.clear(table)
        w.insert(table, ["posicao", "descricao"], sorted(rows[table]))


def write_index(w, lines):
    rows = []
    for line in lines:
        if line["tipo"] == 3 and chance("indice", line["posicao"], 60):
            term = line["descricao"].lstrip("- ")
            c = len(rows) + 1
            url = f"https://www.example.com/indice/{c}" if c % 25 == 0 else ""
            rows.append((c, plain(term.split(" ")[0]).strip(",.:;"), term, line["posicao"], url))
    w.clear("indice")
    w.insert("indice", ["C", "indice", "descricao", "posicao", "url"], rows)


# ------------------------------------------------------------------------------------------
# Former editions, correlations, history
# ------------------------------------------------------------------------------------------

EDITIONS = [1992, 1996, 2002, 2007]


def write_editions(w, lines):
    """Chapter 01 in every former edition; each edition renumbers the first item."""
    chapter = [l for l in lines if l["posicao"].startswith("01") and l["tipo"] < 4]
    items = [l["posicao"] for l in chapter if l["tipo"] == 3]
    links = []
    for year in EDITIONS:
        table = f"tec_{year}"
        w.clear(table)
        renamed = {items[0]: items[0][:-2] + "10"} if year < 2007 else {}
        w.insert(table, ["posicao", "descricao", "tipo"],
                 [(renamed.get(l["posicao"], l["posicao"]), l["descricao"], l["tipo"])
                  for l in chapter])
        nxt = EDITIONS[EDITIONS.index(year) + 1] if year != EDITIONS[-1] else 2012
        next_renamed = {items[0]: items[0][:-2] + "10"} if nxt < 2007 else {}
        for item in items:
            links.append((year, renamed.get(item, item), nxt, next_renamed.get(item, item)))
    if len(items) > 2:
        # One code split in two by the current edition.
        links.append((2007, items[1], 2012, items[2]))
    w.clear("correncm")
    w.insert("correncm", ["id", "tipo", "ano1", "ncm1", "ano2", "ncm2"],
             [(n, 0) + link for n, link in enumerate(links, start=1)])


def write_history(w, lines):
    items = [l for l in lines if l["tipo"] == 3][:6]
    acts = [("A001", "Resolução de exemplo nº 1/2019", datetime.date(2019, 1, 1),
             datetime.date(2021, 12, 31)),
            ("A002", "Resolução de exemplo nº 7/2022", datetime.date(2022, 1, 1), None),
            ("A003", "Decreto de exemplo nº 10/2017", datetime.date(2017, 1, 1),
             datetime.date(2018, 12, 31))]
    w.clear("retroobs")
    w.insert("retroobs", ["cod", "historico", "dtinicio", "dtlimite"],
             [(cod, rtf(text, "Texto de exemplo."), start, end) for cod, text, start, end in acts])
    desc, rates = [], []
    for n, line in enumerate(items, start=1):
        desc.append((n, line["posicao"], rtf(line["descricao"]), line["c"],
                     datetime.date(2017, 1, 1), None if n % 3 else datetime.date(2021, 12, 31),
                     line["tipo"], 0, "H001 ", "H002 ", "H001 ", "H002 "))
        for tipo in range(5):
            for act in ("A001", "A002"):
                rates.append((len(rates) + 1, line["posicao"], tipo,
                              str((tipo * 2 + n) % 18), line.get("ii") or "0", act, n, "H001 "))
    w.clear("retrodesc")
    w.insert("retrodesc", ["C", "Posicao", "Descricao", "Tec", "dtinicio", "dtlimite", "tipo",
                           "nex", "ObsII", "ObsIPI", "ObsPIS", "ObsCOFINS"], desc)
    w.clear("retrotec")
    w.insert("retrotec", ["c", "posicao", "tipo", "aliquota", "aliquotatec", "historico",
                          "coddesc", "obs"], rates)
    for tax in ("ii", "ipi", "pis", "cofins"):
        table = "retro" + tax
        w.clear(table)
        w.insert(table, ["C", "COD", "DESCRICAO", "OBS"], [
            (n, f"H00{n}", f"Nota histórica {n} de {tax.upper()}",
             rtf(f"Nota histórica H00{n}", "Texto de exemplo.")) for n in (1, 2)])


# ------------------------------------------------------------------------------------------
# Installation texts, bulletins, legislation, messages, tips, administrative treatment
# ------------------------------------------------------------------------------------------

HELP_TOPICS = [(84, "Históricos"), (85, "TEC em inglês"), (86, "TEC em espanhol"),
               (89, "Busca no índice"), (90, "Notas"), (91, "Item do cálculo"),
               (92, "Planilha de uma adição"), (93, "Planilha de várias adições"),
               (94, "Relatório da TEC por e-mail"), (95, "Impressão do relatório da TEC"),
               (96, "Moedas"), (97, "Favoritos"), (98, "Sumário"), (99, "Tela principal")]
LEGISLATION_TOPICS = ["Regimes Aduaneiros", "Valoração Aduaneira"]


def write_system(w, today):
    dou = today - datetime.timedelta(days=2)
    rows = [
        (1, 2, "Rodapé dos relatórios", "TEC - dados de exemplo, sem valor legal", None),
        (2, 3, "Tópicos da legislação", "\n".join(LEGISLATION_TOPICS), None),
        (3, 5, "Endereço", None, rtf("Dados de exemplo", "Instalação de demonstração.")),
        (4, 6, "Data do D.O.U.", dou.strftime("%d/%m/%Y"), None),
        (28, 25, "Exibir dica ao iniciar a tec", "1", None),
    ]
    rows += [(100 + cod, cod, title, rtf(title, f"Ajuda de exemplo sobre {title.lower()}."), None)
             for cod, title in HELP_TOPICS]
    w.clear("system")
    w.insert("system", ["C", "COD", "Descricao", "Conteudo", "OLE"], rows)


def write_texts(w, today):
    year = today.year
    w.clear("informe")
    w.insert("informe", ["cod", "cabecalho", "descricao", "ano"], [
        (1, f"Janeiro de {year - 1}", rtf("Informe 1", "Alterações de exemplo."), str(year - 1)),
        (2, f"Julho de {year - 1}", rtf("Informe 2", "Alterações de exemplo."), str(year - 1)),
        (3, f"Janeiro de {year}", rtf("Informe 3", "Alterações de exemplo."), str(year)),
        (4, f"Janeiro de {year}", rtf("Informe 4", "Alterações de exemplo."), str(year)),
        (5, f"Março de {year}", rtf("Informe 5", "Alterações de exemplo."), str(year)),
    ])
    w.clear("legislacao")
    w.insert("legislacao", ["COD", "topico", "titulo", "descricao"], [
        (n, topic.upper(), f"Texto {k} de {topic}",
         rtf(f"{topic} - texto {k}", "Texto de exemplo."))
        for n, (topic, k) in enumerate(((t, k) for t in LEGISLATION_TOPICS for k in (1, 2)), 1)])
    w.clear("icmsregional")
    w.insert("icmsregional", ["Topico", "Titulo", "Descricao"], [
        (uf, f"ICMS na importação - {uf}",
         rtf(f"ICMS - {uf}", "Alíquota interna de exemplo.",
             "Consulte https://www.example.com/icms para detalhes."))
        for uf in ("MG", "RJ", "SP")])
    w.clear("mensagens")
    w.insert("mensagens", ["C", "COD", "cliente", "Data", "expira", "Mensagem"], [
        (1, 1, "*", today - datetime.timedelta(days=40), today - datetime.timedelta(days=10),
         rtf("Bem-vindo", "Mensagem de exemplo já expirada.")),
        (2, 2, "*", today - datetime.timedelta(days=3), today + datetime.timedelta(days=30),
         rtf("Atualização da TEC", "Mensagem de exemplo para todos os clientes.")),
    ])
    w.clear("dicas")
    w.insert("dicas", ["id", "Dica"], [
        (n, rtf(f"Dica {n}", text)) for n, text in enumerate([
            "Digite a posição no campo de busca para ir direto a ela.",
            "Use Ctrl+Seta para cima e para baixo para saltar entre posições.",
            "Os favoritos guardam as posições que você consulta com frequência.",
            "O botão Moedas mostra as taxas de câmbio da semana.",
            "A busca por descrição ignora acentos e maiúsculas.",
        ], start=1)])


def write_siscomex(w, lines):
    rows = []
    for line in lines:
        if line["tipo"] == 3 and "@" in (line.get("obssecex") or ""):
            for k, anuente in enumerate(("DECEX", "ANVISA")):
                rows.append((line["posicao"], "Comum", "Importação", "Todos", "01/01/2024", "",
                             "Consumo", anuente, f"{k + 1:03d}", "",
                             "Licenciamento não automático" if k else "Impedir embarque sem LI",
                             '<font color="red">Alertar</font>' if k else "", str(k)))
    w.clear("siscomex")
    w.insert("siscomex", ["ncm", "cdregime", "cdfundamento", "dspais", "dsinicio", "dsupdate",
                          "dsfinalidade", "dsanuente", "cddestaque", "dtvalidade", "descricao",
                          "dsalerta", "dsli"], rows)


# ------------------------------------------------------------------------------------------
# Currencies
# ------------------------------------------------------------------------------------------

# (codpais.cod, central-bank code, name, SWIFT symbol, country, reais per unit)
CURRENCIES = [
    (42, "220", "DOLAR DOS EUA", "USD", "ESTADOS UNIDOS", 5.42),
    (10, "790", "REAL", "BRL", "BRASIL", 1.0),
    (20, "978", "EURO", "EUR", "UNIAO EUROPEIA", 6.31),
    (30, "425", "FRANCO SUICO", "CHF", "SUICA", 6.78),
    (40, "470", "IENE", "JPY", "JAPAO", 0.0362),
    (50, "540", "LIBRA ESTERLINA", "GBP", "REINO UNIDO", 7.25),
    (60, "706", "PESO ARGENTINO", "ARS", "ARGENTINA", 0.0042),
    (70, "165", "DOLAR CANADENSE", "CAD", "CANADA", 3.93),
    (80, "795", "IUAN RENMINBI", "CNY", "CHINA", 0.76),
    (90, "150", "DOLAR AUSTRALIANO", "AUD", "AUSTRALIA", 3.55),
    (95, "715", "PESO CHILENO", "CLP", "CHILE", 0.0058),
]
RATE_WEEKS = 8


def decimal_text(value, places):
    return f"{value:.{places}f}".replace(".", ",")


def week_start(day):
    return day - datetime.timedelta(days=day.weekday())


def weekly_rate(code, base, start):
    """Reais per unit in the week starting at start: the base rate within 2 %."""
    if code == "790":
        return base
    drift = (zlib.crc32(f"{code}:{start}".encode()) % 401 - 200) / 10000.0
    return round(base * (1 + drift), 4 if base >= 0.1 else 7)


def write_currencies(w, today):
    w.clear("codpais")
    w.insert("codpais", ["cod", "codigo", "descricao", "simbolo", "pais"],
             [c[:5] for c in CURRENCIES])
    w.clear("codmoeda")
    w.insert("codmoeda", ["cod", "codigo", "descricao"],
             [(int(c[1]), c[3], c[2]) for c in CURRENCIES])
    rows = []
    for cod, code, _, _, _, base in CURRENCIES:
        for week in range(RATE_WEEKS, -1, -1):
            start = week_start(today) - datetime.timedelta(weeks=week)
            rows.append((cod, decimal_text(weekly_rate(code, base, start), 4 if base >= 0.1 else 7),
                         start, start + datetime.timedelta(days=6)))
    w.clear("codfator")
    w.insert("codfator", ["codpais", "fator", "dtini", "dtfim"], rows)
    w.clear("codresumo")


# ------------------------------------------------------------------------------------------
# Example rows of the users' own tables
# ------------------------------------------------------------------------------------------

CLIENT = "0"
STATION = "0.0.0.0"


def rate_figure(text):
    """The figure a worksheet calculates with for a tariff rate text: "2,1" is 2.1, "NT" is 0."""
    try:
        return float((text or "0").replace(",", "."))
    except ValueError:
        return 0.0


def write_user_examples(w, lines, today):
    # The worksheet's names and the debit's description as the calculator stores what is typed
    # into their boxes: in upper case, which is how its list searches them.
    for table in ("favoritos", "ids", "planilha", "item", "debito"):
        w.mark_empty(table)
    items = [l for l in lines if l["tipo"] == 3]
    favourites = [items[0], items[len(items) // 3], items[2 * len(items) // 3]]
    w.insert("favoritos", ["c", "posicao", "ip", "cliente"],
             [(l["c"], l["posicao"], STATION, CLIENT) for l in favourites], only_if_empty=True)
    w.insert("ids", ["idPlanilha", "idItem", "idDiversos", "cliente"],
             [(10001, 10001, 10001, CLIENT)], only_if_empty=True)

    usd = weekly_rate(CURRENCIES[0][1], CURRENCIES[0][5], week_start(today))
    fob, frete, seguro = 10000.0, 800.0, 50.0
    w.insert("planilha", [
        "ID", "CODIGO", "NOMEPL", "USUARIO", "ARQUIVO", "DATAATUAL", "HORA", "VALORFOB",
        "MOEDAFOB", "COTACAOFOB", "VALORFRETE", "MOEDAFRETE", "COTACAOFRE", "VALORCAPAT",
        "MOEDACAPAT", "COTACAOCAP", "SEGUROVAL", "VALORSEGUR", "MOEDASEGUR", "COTACAOSEG", "PESO",
        "QTDEADICAO", "SISCOMEX", "MOEDA", "COTACAOUSD", "SWIFT", "COTACAOME", "TIPO",
        "TRANSTIPO", "MARINHA", "ARM", "CPT", "OBS", "INCIDEII", "INCIDEIPI", "INCIDEPIS",
        "INCIDECOFINS", "INCIDESISCOMEX", "INCIDEARM", "INCIDEAFRMM", "INCIDEOUTROS",
        "VALOROUTROSBR", "IP", "CLIENTE"], [(
            10000, "0000010000", "IMPORTADORA EXEMPLO", "DEMO", "EXEMPLO", today, "09:00", fob,
            "220", usd, frete, "220", usd, 0.0, "790", 1.0, 0, seguro, "220", usd, 120.0, 1,
            154.23, week_start(today), usd, "", None, 1, 1, 0, 0.0, 0, "Planilha de exemplo",
            1, 1, 1, 1, 1, 0, 0, 0, 0.0, STATION, CLIENT)], only_if_empty=True)
    item = items[0]
    w.insert("item", [
        "ID", "PLANILHA", "ITEM", "NCM", "TIPO", "C", "DESCRICAO", "COMENTARIO", "TEXTO",
        "UNIDADE", "NVE", "TECII", "TECIPI", "TECPIS", "TECCOFINS", "TECICMS", "QTDE", "PESO",
        "TIPOII", "TIPOIPI", "TIPOPIS", "TIPOCOFINS", "TIPOICMS", "PERCII", "PERCIPI", "PERCPIS",
        "PERCCOFINS", "PERCICMS", "MOEDAFOB",
        "COTACAOFOB", "VALORFOB", "MOEDAFRETE", "COTACAOFRE", "MOEDASEGUR", "COTACAOSEG", "ACORDO",
        "IP", "CLIENTE"], [(
            10000, 10000, 1, item["posicao"], item["tipo"], item["c"], item["descricao"], "",
            item["descricao"], item.get("um"), "NÃO", item.get("ii"), item.get("ipi"),
            item.get("pis"), item.get("confins"), item.get("icms"), 2, 120.0, 0, 0, 0, 0, 0,
            *(rate_figure(item.get(t)) for t in ("ii", "ipi", "pis", "confins")), 18.0,
            "220", usd, fob, "220", usd, "220", usd, 0, STATION, CLIENT)], only_if_empty=True)
    w.insert("debito", ["id", "Planilha", "Descricao", "ValorBR", "ValorUSD", "ValorME", "ip",
                        "CLIENTE"],
             [(10000, 10000, "DESPACHANTE", 850.0, round(850.0 / usd, 2), 0.0, STATION, CLIENT)],
             only_if_empty=True)


# ------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", help="NCM nomenclature (data.csv of br-data)")
    parser.add_argument("out", help="SQL file to write")
    parser.add_argument("--date", help="build date yyyy-mm-dd (default: today)")
    parser.add_argument("--copies", type=int, default=1,
                        help=f"tariff lines this many times, under new codes (1 to {MAX_COPIES}; "
                        "for the benchmarks)")
    args = parser.parse_args()
    if not 1 <= args.copies <= MAX_COPIES:
        parser.error(f"--copies must be between 1 and {MAX_COPIES}")
    today = datetime.date.fromisoformat(args.date) if args.date else datetime.date.today()

    lines = tariff_lines(read_nomenclature(args.csv))
    with open(args.out, "w", encoding="utf-8", newline="\n") as out:
        w = SqlWriter(out)
        w.line("-- Sample data of database tec, written by build_sample.py. Rates, notes and")
        w.line("-- every text other than the NCM codes and descriptions are made up.")
        w.line("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci;")
        w.line("SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '');")
        write_note_tables(w)
        write_tec(w, lines, args.copies)
        write_convergencia(w, today.year + 1)
        write_agreements(w, lines)
        write_book_texts(w, lines)
        write_translations(w, lines)
        write_index(w, lines)
        write_editions(w, lines)
        write_history(w, lines)
        write_system(w, today)
        write_texts(w, today)
        write_siscomex(w, lines)
        write_currencies(w, today)
        write_user_examples(w, lines, today)
    print(f"sample data: {w.counts['tec']} tariff lines, {sum(w.counts.values())} rows in "
          f"{len(w.counts)} tables", file=sys.stderr)


if __name__ == "__main__":
    main()
