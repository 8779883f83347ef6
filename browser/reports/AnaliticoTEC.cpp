/*
 * Builds rich-text reports from a tariff line's fields and the note tables, in two stages.
 * ImprimeAnalitico writes a body into a bare QTextDocument, turning the line's note-code lists
 * into notes through the montador or MontarRTF, and into act lines through MontaResumo.
 * MontaDocumento sets such a body below the header and the classification table, while
 * MontaDocumentoLinhas frames ready rows with no body. Paginas turns the result into the kind of
 * pages that EnviaEmail takes.
 */
#include "browser/reports/AnaliticoTEC.h"
#include "browser/ClassificacaoTEC.h"

#include "browser/MontarRTF.h"
#include "browser/TratamentoSiscomex.h"
#include "common/DataModuleEmail.h"
#include "common/RelatorioHelper.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/richtext/PagedDocument.h"
#include "platform/richtext/RtfReader.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace AnaliticoTEC {
namespace {

// Held in a function-local static, so it exists from the first call on. It starts empty, which
// notas takes as no assembly installed.
MontadorNotas &montadorNotas()
{
    static MontadorNotas montador;
    return montador;
}

// The first row of a note table with that code: its column `coluna`.
QVariant nota(Connection &db, const QString &tabela, const QString &codigo, const char *coluna)
{
    // Table names never come from data: only the note tables of the fixed list.
    if (!NotasTEC::TabelaDeNotasValida(tabela))
        throw TecError(QStringLiteral("Tabela de notas desconhecida: ") + tabela);
    // Table and column names cannot be bound as parameters, so they go into the SQL text after the
    // check above; the code is bound. When a code occurs in several rows, the lowest `c` wins.
    return db.value(QStringLiteral("SELECT %1 FROM `%2` WHERE cod = ? ORDER BY c LIMIT 1")
                        .arg(QLatin1String(coluna), tabela),
                    {codigo});
}

// The entries of a note-code list: three characters each, four consumed per entry.
QStringList entradas(const QString &codigos)
{
    // For "001,002" i is 0 and then 4, giving 001 and 002; the separator is skipped unread,
    // whatever it is. A tail of fewer than three characters is dropped.
    QStringList lista;
    for (int i = 0; i + 3 <= codigos.size(); i += 4)
        lista << codigos.mid(i, 3);
    return lista;
}

// `titulo`: a heading, which the printed pages keep with the text after it.
void paragrafo(QTextCursor &cursor, const QString &texto = {},
               Qt::Alignment alinhamento = Qt::AlignLeft, bool titulo = false)
{
    QTextBlockFormat formato;
    formato.setAlignment(alinhamento);
    if (titulo)
        formato.setHeadingLevel(1);
    // An empty QTextDocument already has one block, so the first paragraph formats that one;
    // inserting another would leave a blank line at the top. An empty paragraph leaves the
    // document empty, so the next call uses the same block again.
    if (cursor.document()->isEmpty() && cursor.position() == 0)
        cursor.setBlockFormat(formato);
    else
        cursor.insertBlock(formato, QTextCharFormat());
    // The explicit empty format keeps the text from inheriting the bold of a cabecalho just before
    // it.
    cursor.insertText(texto, QTextCharFormat());
}

void cabecalho(QTextCursor &cursor, const QString &texto, int pontos)
{
    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    paragrafo(cursor, {}, Qt::AlignLeft, true);
    cursor.insertText(texto + QString(pontos, QLatin1Char('.')), negrito);
}

void subtitulo(QTextCursor &cursor, const QString &texto)
{
    paragrafo(cursor, texto, Qt::AlignLeft, true);
}

QString campo(const Dataset &qtec, const char *nome)
{
    return qtec.field(QLatin1String(nome)).asString();
}

void notas(Connection &db, QTextCursor &cursor, const QString &codigos, const QString &tabela)
{
    // Looked up on each call, so a montador set later takes effect with the next list.
    if (const MontadorNotas &montador = montadorNotas())
        montador(cursor, codigos, tabela);
    else
        MontarRTF(db, cursor, codigos, tabela);
}

} // namespace

void SetMontadorNotas(MontadorNotas montador)
{
    montadorNotas() = std::move(montador);
}

void MontarRTF(Connection &db, QTextCursor &cursor, const QString &codigos, const QString &tabela)
{
    QString resto = codigos;
    // The same walk as entradas, by eating the string: from "001,002" it takes 001 and leaves 002;
    // mid(4) past the end then leaves an empty string and the loop ends.
    while (resto.size() >= 3) {
        const QString codigo = resto.left(3);
        resto = resto.mid(4);
        const QVariant texto = nota(db, tabela, codigo, "obs");
        // A code without a row, or with an empty note, is passed over before a paragraph is opened
        // for it, so it leaves no gap.
        if (!texto.isValid() || texto.toString().isEmpty())
            continue;
        paragrafo(cursor);
        NotasTEC::InserirNota(cursor, texto.toString());
        if (resto.size() > 5)
            paragrafo(cursor, QString(20, QLatin1Char(' ')) + QString(140, QLatin1Char('-')),
                      Qt::AlignHCenter);
    }
}

QStringList MontaResumo(Connection &db, const QString &codigos, const QString &tabela)
{
    QStringList linhas;
    for (const QString &codigo : entradas(codigos)) {
        const QVariant descricao = nota(db, tabela, codigo, "descricao");
        if (descricao.isValid())
            linhas << QStringLiteral("       - ") + descricao.toString();
    }
    linhas << QString();
    return linhas;
}

bool PossuiObservacoes(const Dataset &qtec)
{
    // A code such as 0101.21.00 has ten characters and passes; 0101.21 has seven and does not.
    return campo(qtec, "posicao").trimmed().size() > 9 &&
           qtec.field(QStringLiteral("tipo")).asInteger() != 5;
}

void ImprimeAnalitico(Connection &db, const Dataset &qtec, const Notas &marcadas,
                      QTextDocument *RichEdit1)
{
    RichEdit1->clear();
    QTextCursor cursor(RichEdit1);
    struct Secao
    {
        Nota nota;
        const char *titulo;
        int pontos;
        const char *lista;
        const char *tabela;
    };
    // Sections print in this order, and `nota` ties each row to its box in `marcadas`. The dots
    // fill out the heading line, so a changed title needs a new count: 122 after the long II
    // title, 153 after the short CIDE one. Tratamento has null names because its branch reads
    // three lists of its own.
    static const Secao secoes[] = {
        {II, "OBS do Imposto sobre Importação - II ", 122, "obsii", "ii"},
        {IPI, "OBS do Imposto sobre Produtos Industrializados - IPI ", 97, "obsipi", "ipi"},
        {PIS, "OBS do PIS/PASEP E COFINS ", 130, "obspis", "pis"},
        {ICMS, "OBS do ICMS ", 152, "obsicms", "icms"},
        {CIDE, "OBS do CIDE ", 153, "obscide", "cide"},
        {Defesa, "OBS de Defesa Comercial ", 137, "obsdumping", "dumping"},
        {Tratamento, "OBS do Tratamento Administrativo ", 126, nullptr, nullptr},
        {NVE, "OBS da Nomenclatura de Valoração e Estatística - NVE ", 87, "obsnve", "nve"},
        {GATT, "OBS do GATT/OMC ", 143, "obsgatt", "gatt"},
        {SGPC, "OBS do SGPC ", 151, "obssgpc", "sgpc"},
        {Mercosul, "OBS do MERCOSUL ", 144, "obsmercosul", "mercosul"},
        {UM, "OBS da Tabela de Unidade de Medida ", 118, "obstau", "tau"}};
    for (const Secao &s : secoes) {
        if (!marcadas[s.nota])
            continue;
        cabecalho(cursor, QString::fromUtf8(s.titulo), s.pontos);
        if (s.nota == Tratamento) {
            // Each of the three parts depends on its own list, and the agencies print with the
            // Siscomex part although they are looked up by position. With three blank lists the
            // section is its heading alone.
            if (!campo(qtec, "obssecex").trimmed().isEmpty()) {
                paragrafo(cursor);
                subtitulo(cursor, QString::fromUtf8("....... Orgãos Anuentes ......."));
                paragrafo(cursor);
                TratamentoSiscomex::InserirOrgaosAnuentes(cursor, db, campo(qtec, "posicao"));
                paragrafo(cursor);
                subtitulo(cursor, QStringLiteral("......... Siscomex  .........."));
                notas(db, cursor, campo(qtec, "obssecex"), QStringLiteral("secex"));
            }
            if (!campo(qtec, "tobsanvisa").trimmed().isEmpty()) {
                paragrafo(cursor);
                subtitulo(cursor, QStringLiteral(".......... Anvisa ........."));
                notas(db, cursor, campo(qtec, "tobsanvisa"), QStringLiteral("anvisa"));
            }
            if (!campo(qtec, "tobsmapa").trimmed().isEmpty()) {
                paragrafo(cursor);
                subtitulo(cursor, QStringLiteral(".......... Mapa .........."));
                notas(db, cursor, campo(qtec, "tobsmapa"), QStringLiteral("mapa"));
            }
        } else {
            const QString lista = campo(qtec, s.lista);
            // A blank list leaves the heading alone, except that II is passed on anyway, so an
            // installed montador still gets called; MontarRTF writes nothing for a list under
            // three characters.
            if (s.nota == II || !lista.trimmed().isEmpty())
                notas(db, cursor, lista, QLatin1String(s.tabela));
        }
        paragrafo(cursor);
    }

    if (!marcadas[Resumo])
        return;
    QStringList memo;
    struct Ato
    {
        const char *titulo;
        const char *lista;
        const char *tabela;
        const char *padrao; // the act printed when the list is blank; nullptr: left out
    };
    // A blank `obsii` prints its heading with the act in `padrao`; a blank `obsicms` has none and
    // disappears, heading included. `padrao` answers to a blank list, not to a failed lookup: a
    // list whose codes are not found gives the heading and an empty line.
    static const Ato atos[] = {
        {"Imposto sobre Importação - II", "obsii", "ii",
         "       - RESOLUÇÃO CAMEX Nº 94, D.O.U 12/12/2011"},
        {"Imposto sobre Produtos Industrializados - IPI", "obsipi", "ipi",
         "       - DECRETO Nº 7.660, D.O.U. 26/12/2011"},
        {"PIS/PASEP E COFINS", "obspis", "pis", "       - LEI Nº 10.865, DOU 30/04/2004"},
        {"Imposto sobre Circulação de Mercadorias e Serviços - ICMS", "obsicms", "icms", nullptr},
        {"CIDE", "obscide", "cide", nullptr},
        {"Defesa Comercial", "obsdumping", "dumping", nullptr},
        {"Siscomex", "obssecex", "secex", nullptr},
        {"Anvisa", "tobsanvisa", "anvisa", nullptr},
        {"Mapa", "tobsmapa", "mapa", nullptr},
        {"Nomenclatura de Valoração e Estatística - NVE", "obsnve", "nve", nullptr},
        {"GATT/OMC", "obsgatt", "gatt", nullptr},
        {"SGPC", "obssgpc", "sgpc", nullptr},
        {nullptr, nullptr, nullptr, nullptr}, // ALADI, always
        {"MERCOSUL", "obsmercosul", "mercosul", nullptr},
        {"Tabela de Unidade de Medida", "obstau", "tau", nullptr}};
    for (const Ato &a : atos) {
        // The row with no title stands for ALADI and keeps its place between SGPC and MERCOSUL; it
        // must be caught before `a.lista` is used, which is null there.
        if (!a.titulo) {
            memo << QStringLiteral("ALADI") << QStringLiteral("        - Acordos Internacionais.")
                 << QString();
            continue;
        }
        const QString lista = campo(qtec, a.lista);
        const bool vazia = lista.trimmed().isEmpty();
        if (vazia && !a.padrao)
            continue;
        memo << QString::fromUtf8(a.titulo);
        if (vazia)
            memo << QString::fromUtf8(a.padrao) << QString();
        else
            memo << MontaResumo(db, lista, QLatin1String(a.tabela));
    }
    cabecalho(cursor, QStringLiteral("Resumo de Atos Legais Vinculados "), 122);
    paragrafo(cursor);
    for (const QString &linha : memo)
        paragrafo(cursor, linha);
    paragrafo(cursor);
}

std::unique_ptr<PagedDocument> Documento::Paginas() const
{
    // Each call makes a new PagedDocument with the Page of that moment, so margins must be set
    // before it.
    return std::make_unique<PagedDocument>(*RichEdit3.document(), &Header, &Footer, Page);
}

namespace {

// The common frame around a classification table of `aux`'s rows and, below it, `corpo`.
std::unique_ptr<Documento> monta(Connection &db, const QString &titulo, MemoryDataset &aux,
                                 const QTextDocument *corpo)
{
    auto documento = std::make_unique<Documento>();
    QTextEdit &RichEdit3 = documento->RichEdit3;
    RelatorioHelper::Editor editor{&RichEdit3, &documento->Header, &documento->Footer};
    RelatorioHelper::InserirCabecalho(db, titulo, editor);
    // A blank first paragraph, the classification table, then the text.
    QTextCursor cursor(RichEdit3.document());
    cursor.insertText(QStringLiteral(" "));
    cursor.insertBlock();
    // A cursor made from the document moves independently of the editor's own caret, so the caret
    // is put below the blank paragraph by hand before the table goes in.
    RichEdit3.setTextCursor(cursor);
    aux.first();
    RelatorioHelper::InserirTabela(db, editor, aux.recordCount(), 8,
                                   DesenharTabelaClassificacao(aux));
    cursor.movePosition(QTextCursor::End);
    if (corpo && !corpo->isEmpty()) {
        // The fragment's first paragraph would take the format of the one it goes into: that one
        // takes the fragment's (a heading stays a heading).
        cursor.insertBlock(corpo->begin().blockFormat(), corpo->begin().charFormat());
        cursor.insertFragment(QTextDocumentFragment(corpo));
    }
    RelatorioHelper::InserirRodape(db, editor);
    // An inch is 1440 twips or 25.4 mm, so this comes to about 12.35 mm.
    const qreal margem = 700.0 / 1440.0 * 25.4; // 700 twips
    documento->Page.marginsMm.setLeft(margem);
    documento->Page.marginsMm.setRight(margem);
    return documento;
}

} // namespace

std::unique_ptr<Documento> MontaDocumento(Connection &db, const Dataset &qtec,
                                          const QString &titulo, const QTextDocument &corpo)
{
    std::unique_ptr<MemoryDataset> aux = RelatorioHelper::ObterClassificacao(db, qtec);
    return monta(db, titulo, *aux, &corpo);
}

std::unique_ptr<Documento> MontaDocumentoLinhas(Connection &db, const QString &titulo,
                                                const QList<QVariantMap> &linhas)
{
    // Gives both the fields of the dataset and the order of the values in each record, so the two
    // cannot drift apart. A key missing from a row gives an invalid QVariant and keeps the later
    // columns in place.
    static const QStringList campos{"posicao", "naladi", "descrico", "ii",  "ipi",
                                    "pis",     "cofins", "gatt",     "tipo"};
    MemoryDataset aux(campos);
    aux.open();
    for (const QVariantMap &linha : linhas) {
        QVariantList valores;
        for (const QString &campo : campos)
            valores << linha.value(campo);
        aux.appendRecord(valores);
    }
    return monta(db, titulo, aux, nullptr);
}

bool EnviaEmail(const PagedDocument &documento, const QString &titulo)
{
    TDMEmail local;
    // The shared mail module serves when DMEmail is set; otherwise `local` does, which lives for
    // this call alone.
    TDMEmail &mail = DMEmail ? *DMEmail : local;
    mail.Setsubject(QStringLiteral("[TEC] - ") + titulo);
    return mail.EnviaEmail(documento);
}

} // namespace AnaliticoTEC
