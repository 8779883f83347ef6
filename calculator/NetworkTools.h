#pragma once

#include <QList>
#include <QString>

class QHostAddress;

// The station key of a calculator started without one: this machine's address.
QString GetLocalIP();

// The rule behind GetLocalIP, on a given address list: the first IPv4 address that is not a
// loopback one, as dotted text; else the host name (cut to the key's 20 characters), never an
// empty text, so that stations without a network address do not share one key and clear each
// other's working rows.
QString EscolheEnderecoLocal(const QList<QHostAddress> &addresses, const QString &hostName);
