/*
 * Turns a run of fixed-width note codes into formatted text in a viewer. MontarRTF gets a lookup
 * from BuscaNaTabela, MontarTrechos cuts and filters the codes and fetches their notes, and
 * InserirTrechos writes the notes and separators through one text cursor. Fetching is finished
 * before writing begins, so a query that throws leaves the document as it was. The remaining
 * functions share the same rules for smaller jobs: listing codes, stripping a note to plain text,
 * building search patterns and labelling a row.
 */
#include "browser/MontarRTF.h"

#include "common/RTFTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/RtfReader.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace NotasTEC {

namespace {

// Cuts the next code off the list, as the note lists are read: the first `tamanho` characters
// (all of a shorter list), then `passo` characters go.
QString proximaEntrada(QString &lista, FormatoLista formato)
{
    // Both calls clamp at the end of the text, so "001 002" gives "001" and then "002" although no
    // separator follows the last code. The callers loop until the list is empty, which needs a
    // `passo` above zero.
    const QString entrada = lista.left(formato.tamanho);
    lista.remove(0, formato.passo);
    return entrada;
}

// Exclusion is tested first, so a code holding both markers is rejected. The markers match as
// case-sensitive substrings anywhere in the code.
bool admitida(const QString &entrada, const QString &excluir, const QString &incluir)
{
    if (!excluir.isEmpty() && entrada.contains(excluir))
        return false;
    return incluir.isEmpty() || entrada.contains(incluir);
}

} // namespace

QStringList Entradas(QString codigos, const QString &excluir, const QString &incluir,
                     FormatoLista formato)
{
    QStringList entradas;
    while (!codigos.isEmpty()) {
        const QString entrada = proximaEntrada(codigos, formato);
        if (admitida(entrada, excluir, incluir))
            entradas << entrada;
    }
    return entradas;
}

std::vector<Trecho> MontarTrechos(QString codigos, const BuscaNota &busca, const QString &excluir,
                                  const QString &incluir, FormatoLista formato)
{
    std::vector<Trecho> trechos;
    while (!codigos.isEmpty()) {
        const QString entrada = proximaEntrada(codigos, formato);
        // Filtered codes are dropped before the lookup, so they cost no query.
        if (!admitida(entrada, excluir, incluir))
            continue;
        // `codigos` has already lost this entry, so the flag looks only at what follows: "001 "
        // gives no separator, while "001 002 " gives one after 001.
        if (const auto nota = busca(entrada))
            trechos.push_back({*nota, !codigos.isEmpty()});
    }
    return trechos;
}

QString Separador(bool historico)
{
    return QString(historico ? 20 : 0, QLatin1Char(' ')) + QString(140, QLatin1Char('-'));
}

void InserirNota(QTextCursor &cursor, const QString &nota)
{
    // The bytes serve the RTF test and the RTF reader; plain text goes in from the original string
    // instead.
    const QByteArray bytes = BytesRTF(nota);
    if (RtfReader::isRtf(bytes))
        RtfReader::insert(bytes, cursor);
    else
        cursor.insertText(nota);
}

QString TextoSimples(const QString &nota)
{
    // A scratch document lets the RTF reader do the parsing; plain text then comes out with one
    // line per paragraph, and blanks at both ends are cut.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    InserirNota(cursor, nota);
    return doc.toPlainText().trimmed();
}

void InserirTrechos(QTextCursor &cursor, const std::vector<Trecho> &trechos,
                    const QString &separador)
{
    for (const Trecho &trecho : trechos) {
        InserirNota(cursor, trecho.nota);
        if (!trecho.separador)
            continue;
        // Both blocks get explicit formats: the first keeps the note's last character format off
        // the hyphens, the second stops the next note from being centred.
        QTextBlockFormat centrado;
        centrado.setAlignment(Qt::AlignHCenter);
        cursor.insertBlock(centrado, QTextCharFormat());
        cursor.insertText(separador);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
}

bool TabelaDeNotasValida(const QString &tabela)
{
    // The comparison is exact, so "II" is refused while "ii" passes; BuscaNaTabela puts the name
    // into the SQL unchanged.
    static const QStringList tabelas = {
        QStringLiteral("ii"),         QStringLiteral("ipi"),      QStringLiteral("icms"),
        QStringLiteral("dumping"),    QStringLiteral("secex"),    QStringLiteral("anvisa"),
        QStringLiteral("mapa"),       QStringLiteral("nve"),      QStringLiteral("gatt"),
        QStringLiteral("sgpc"),       QStringLiteral("mercosul"), QStringLiteral("pis"),
        QStringLiteral("cide"),       QStringLiteral("tau"),      QStringLiteral("notas"),
        QStringLiteral("retroii"),    QStringLiteral("retroipi"), QStringLiteral("retropis"),
        QStringLiteral("retrocofins")};
    return tabelas.contains(tabela);
}

bool CampoDeNotaValido(const QString &campo)
{
    static const QStringList campos = {QStringLiteral("obs"), QStringLiteral("descricao"),
                                       QStringLiteral("cod"), QStringLiteral("capitulo")};
    return campos.contains(campo, Qt::CaseInsensitive);
}

BuscaNota BuscaNaTabela(Connection &connection, const QString &tabela, const QString &campo,
                        const QString &chave)
{
    const QString coluna = chave.isEmpty() ? QStringLiteral("cod") : chave;
    // SQL cannot bind table or column names, so they are pasted into the text and must match the
    // fixed lists first. The check runs when the lookup is built, not at its first use.
    if (!TabelaDeNotasValida(tabela) || !CampoDeNotaValido(campo) || !CampoDeNotaValido(coluna))
        throw TecError(QStringLiteral("Tabela de notas desconhecida: %1").arg(tabela));
    const QString sql = QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3` = ? LIMIT 1")
                            .arg(campo.toLower(), tabela, coluna.toLower());
    // The SQL text is copied into the lookup but the connection is held by reference, so the
    // connection must outlive the returned function.
    return [&connection, sql](const QString &codigo) -> std::optional<QString> {
        QSqlQuery query = connection.prepare(sql);
        query.addBindValue(codigo);
        connection.exec(query);
        // Only an absent row counts as no note; a NULL field comes back as an empty string and is
        // still treated as a note.
        if (!query.next())
            return std::nullopt;
        return query.value(0).toString();
    };
}

void MontarRTF(QTextEdit *viewer, Connection &connection, const QString &codigos,
               const QString &campo, const QString &tabela, const QString &chave,
               const QString &excluir, const QString &incluir, FormatoLista formato)
{
    viewer->setUpdatesEnabled(false);
    // The guard also runs when the lookup or a query throws, so the viewer does not stay frozen.
    const auto restaura = qScopeGuard([viewer] {
        viewer->setUpdatesEnabled(true);
        viewer->moveCursor(QTextCursor::Start);
    });
    const auto trechos = MontarTrechos(codigos, BuscaNaTabela(connection, tabela, campo, chave),
                                       excluir, incluir, formato);
    QTextCursor cursor(viewer->document());
    cursor.movePosition(QTextCursor::End);
    // Appended notes start a paragraph of their own, after whatever the viewer ends with (the
    // treatment view's separator or its message).
    if (!trechos.empty() && !cursor.block().text().isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // The code width alone picks the separator: four characters give the history's line of 160
    // characters, other widths the one of 140.
    InserirTrechos(cursor, trechos, Separador(formato.tamanho == ListaHistorico.tamanho));
}

QStringList PadroesNesh(QString texto, bool palavraInteira)
{
    const int branco = int(texto.indexOf(QLatin1Char(' ')));
    // "carne de boi" becomes "carne%de boi", and without whole words the result is the single
    // pattern "%carne%de boi%".
    if (branco >= 0)
        texto.replace(branco, 1, QStringLiteral("%"));
    if (!palavraInteira)
        return {QStringLiteral("%") + texto + QStringLiteral("%")};
    const QString aspas = QStringLiteral("\"");
    // Each prefix is paired with its own suffixes. For "boi" the first group gives "% boi %" and
    // also "% boi", which matches at the end of a field; the last group has no prefix and gives
    // "boi %", which matches at the start.
    const std::pair<QString, QStringList> grupos[] = {
        {QStringLiteral("% "), {" %", "", "*%", ".%", ",%", ";%", ")%", "]%"}},
        {QStringLiteral("%("), {" %", "*%", ")%", ".%", ",%", ";%"}},
        {QStringLiteral("%["), {" %", "*%", "]%", ".%", ",%", ";%"}},
        {QStringLiteral("%") + aspas, {aspas + QStringLiteral("%"), " %", "*%", ",%", ".%", ";%"}},
        {QStringLiteral("% "), {aspas + QStringLiteral("%")}},
        {QString(), {" %", "*%", ".%", ",%", ";%"}},
    };
    QStringList padroes;
    for (const auto &[prefixo, sufixos] : grupos)
        for (const QString &sufixo : sufixos)
            padroes << prefixo + texto + sufixo;
    return padroes;
}

QString RotuloNesh(const QString &posicao)
{
    // The length is judged without outer blanks but the code is shown as passed: "0101" is
    // labelled "Posição 0101" and "01" is labelled "Capítulo 01".
    return (posicao.trimmed().size() > 3 ? QStringLiteral("Posição ")
                                         : QStringLiteral("Capítulo ")) +
           posicao;
}

} // namespace NotasTEC
