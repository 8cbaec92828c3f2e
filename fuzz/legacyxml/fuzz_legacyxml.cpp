// A legacy XML configuration document as the server takes one over from an older server's
// files or database: parsed within the bounds for outside documents, checked for what its
// readers could not read faithfully, then read as a shop and as settings at its version.
// Input: the document's bytes.
#include "fuzzentries.h"

#include "conversion/xmlprotocol.h"

int fuzzLegacyXml(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    QDomDocument document;
    if (XmlAPI::XmlProtocol::parseDocument(content, document))
        return 0;
    (void)XmlAPI::XmlProtocol::documentType(document);
    (void)XmlAPI::XmlProtocol::documentTimestamp(document);
    // Both readers run whatever the document's kind: the hand-over checks each document
    // with both kinds' problem lists before it reads the one it found.
    (void)XmlAPI::XmlProtocol::shopProblems(document);
    (void)XmlAPI::XmlProtocol::settingsProblems(document);
    (void)XmlAPI::XmlProtocol::shopFromXml(document);
    (void)XmlAPI::XmlProtocol::settingsFromXml(document);
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzLegacyXml)
