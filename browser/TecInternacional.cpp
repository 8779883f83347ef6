/*
 * Reads position and description rows from the English and Spanish tariff tables. PadroesDescricao
 * turns a typed text into a condition and its LIKE patterns, while LinhasDaLista and
 * LinhasDoIntervalo build their own conditions and run them through the shared linhas. Values are
 * bound as parameters; the table name cannot be, so linhas checks it against the two known names.
 */
#include "browser/TecInternacional.h"

#include "browser/BuscarNCMHelper.h"
#include "common/RTFTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QSqlQuery>

namespace TecInternacional {

bool TabelaValida(const QString &tabela)
{
    return tabela == QLatin1String("tec_ingles") || tabela == QLatin1String("tec_espanhol");
}

QString EditaPosicao(const QString &texto, int tecla, const QString &digitado)
{
    // The digit after a dot goes together with the dot: "1234.5" has 6 characters and loses 2,
    // giving "1234".
    if (tecla == Qt::Key_Backspace)
        return texto.left(texto.size() - (texto.size() == 6 || texto.size() == 9 ? 2 : 1));
    if (digitado.size() != 1 || !digitado[0].isDigit() || texto.size() >= 10)
        return texto;
    return texto + (texto.size() == 4 || texto.size() == 7 ? QStringLiteral(".") : QString()) +
           digitado;
}

Busca PadroesDescricao(const QString &texto, bool inteira)
{
    QString palavra = texto.trimmed();
    RemoveAcentos(palavra);
    palavra = EscapaLike(palavra);
    const qsizetype branco = palavra.indexOf(QLatin1Char(' '));
    if (branco >= 0)
        palavra[branco] = QLatin1Char('%');

    Busca busca;
    if (!inteira) {
        // An empty text gives "%%", which matches any description.
        busca.padroes << QLatin1Char('%') + palavra + QLatin1Char('%');
    } else {
        const QString aspas = QStringLiteral("\"");
        // LIKE knows no word boundaries, so each pair of a prefix and an ending is one pattern: "%
        // " and ",%" around "casa" give "% casa,%". The empty prefix finds the word at the start
        // of the description, and the empty ending, listed only after a space, finds it at the
        // end.
        const QList<std::pair<QString, QStringList>> tabela = {
            {QStringLiteral("% "),
             {QStringLiteral(" %"), QString(), QStringLiteral("*%"), QStringLiteral(".%"),
              QStringLiteral(",%"), QStringLiteral(";%"), QStringLiteral(")%"),
              QStringLiteral("]%"), aspas + QLatin1Char('%')}},
            {QStringLiteral("%("),
             {QStringLiteral(" %"), QStringLiteral("*%"), QStringLiteral(")%"),
              QStringLiteral(".%"), QStringLiteral(",%"), QStringLiteral(";%")}},
            {QStringLiteral("%["),
             {QStringLiteral(" %"), QStringLiteral("*%"), QStringLiteral("]%"),
              QStringLiteral(".%"), QStringLiteral(",%"), QStringLiteral(";%")}},
            {QLatin1Char('%') + aspas,
             {aspas + QLatin1Char('%'), QStringLiteral(" %"), QStringLiteral("*%"),
              QStringLiteral(",%"), QStringLiteral(".%"), QStringLiteral(";%")}},
            {QString(),
             {QStringLiteral(" %"), QStringLiteral("*%"), QStringLiteral(".%"),
              QStringLiteral(",%"), QStringLiteral(";%")}}};
        for (const auto &[prefixo, finais] : tabela)
            for (const QString &final : finais)
                busca.padroes << prefixo + palavra + final;
    }
    // One placeholder for each pattern, 32 for a whole word, so padroes must be bound in full.
    busca.condicao =
        QStringList(busca.padroes.size(), QStringLiteral("descricao LIKE ?")).join(" OR ");
    return busca;
}

namespace {

QList<Linha> linhas(Connection &db, const QString &tabela, const QString &condicao,
                    const QVariantList &valores)
{
    // Checked before the name is put into the SQL text; another name throws and no query runs.
    if (!TabelaValida(tabela))
        throw TecError(QStringLiteral("Tabela desconhecida: ") + tabela);
    QSqlQuery q = db.select(QStringLiteral("SELECT posicao, descricao FROM %1 WHERE %2 "
                                           "ORDER BY posicao")
                                .arg(tabela, condicao),
                            valores);
    QList<Linha> out;
    while (q.next())
        out << Linha{q.value(0).toString(), q.value(1).toString()};
    return out;
}

} // namespace

QList<Linha> LinhasDaLista(Connection &db, const QString &tabela, const QStringList &posicoes)
{
    // An empty list would produce "IN ()", which is not valid SQL in many databases.
    if (posicoes.isEmpty())
        return {};
    QVariantList valores;
    for (const QString &p : posicoes)
        valores << p;
    // Rows come back by position, not in the order of the list, and a position listed twice gives
    // its row once.
    return linhas(db, tabela,
                  QStringLiteral("posicao IN (") +
                      QStringList(posicoes.size(), QStringLiteral("?")).join(',') +
                      QLatin1Char(')'),
                  valores);
}

QList<Linha> LinhasDoIntervalo(Connection &db, const QString &tabela, const QString &de,
                               const QString &ate)
{
    // Both ends are included. A short end stops early, since a longer text sorts after its own
    // prefix: "0101.21.00" comes after "0101". Reversed ends give no rows.
    return linhas(db, tabela, QStringLiteral("posicao >= ? AND posicao <= ?"), {de, ate});
}

} // namespace TecInternacional
