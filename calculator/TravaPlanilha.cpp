#include "calculator/TravaPlanilha.h"

#include "platform/Error.h"
#include "platform/dataset/Connection.h"

namespace {

// Lock names are the server's, shared by every database on it: the database's own name goes
// in, hashed to keep within the length a name may have, and in lower case, as the server
// that takes "TEC" and "tec" for one database has one lock for both.
const QString kNome =
    QStringLiteral("CONCAT('tec-planilha ', MD5(LOWER(DATABASE())), ' ', LEFT(?, 16))");

} // namespace

TravaPlanilha::TravaPlanilha(Connection &connection, const QString &codigo)
    : m_connection(connection), m_codigo(codigo)
{
    const QVariant obtida = m_connection.value(QStringLiteral("SELECT GET_LOCK(%1, ?)").arg(kNome),
                                               {m_codigo, kEsperaSegundos});
    if (!obtida.isValid() || obtida.isNull())
        throw TecError(
            QStringLiteral("Não foi possível reservar a planilha %1 no servidor.").arg(m_codigo));
    m_obtida = obtida.toInt() == 1;
}

TravaPlanilha::~TravaPlanilha()
{
    if (!m_obtida)
        return;
    try {
        m_connection.value(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(kNome), {m_codigo});
    } catch (const TecError &) {
        // A connection that went away took the lock with it.
    }
}
