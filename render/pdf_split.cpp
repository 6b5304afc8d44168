/*
 * Splits a PDF with qpdf by copying each page into a new document, giving it its own information
 * dictionary and writing it to memory. The source is opened once and serves all pages. The result
 * is all or nothing: a title count that does not match or an exception gives an empty list.
 */
#include "render/pdf_split.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <string>

namespace porchlit {
namespace {

QPDFObjectHandle Utf8String(const QString& text) {
    return QPDFObjectHandle::newUnicodeString(text.toUtf8().toStdString());
}

// A copy of a source's text entry, or nothing when the source has none.
void CopyText(QPDFObjectHandle from, QPDFObjectHandle to, const char* key) {
    // A source without /Info hands over a null object, which is treated like a missing entry.
    QPDFObjectHandle value = from.isDictionary() ? from.getKey(key) : QPDFObjectHandle::newNull();
    if (value.isString())
        to.replaceKey(key, QPDFObjectHandle::newString(value.getStringValue()));
}

} // namespace

std::vector<QByteArray> SplitPdfPages(const QByteArray& pdf, const std::vector<QString>& titles) {
    std::vector<QByteArray> files;
    try {
        QPDF source;
        source.setSuppressWarnings(true);
        // qpdf reads from this buffer without copying it, so pdf must stay unchanged while source
        // is in use.
        source.processMemoryFile("pages.pdf", pdf.constData(), static_cast<std::size_t>(pdf.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
        if (pages.size() != titles.size())
            return {};
        QPDFObjectHandle sourceInfo = source.getTrailer().getKey("/Info");
        files.reserve(pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDF one;
            one.emptyPDF();
            // The page's objects are copied from source, which therefore has to outlive the write
            // below; false adds the page at the end.
            QPDFPageDocumentHelper(one).addPage(pages[i], false);
            QPDFObjectHandle info = one.makeIndirectObject(QPDFObjectHandle::newDictionary());
            info.replaceKey("/Title", Utf8String(titles[i]));
            for (const char* key : {"/Creator", "/Producer", "/CreationDate"})
                CopyText(sourceInfo, info, key);
            one.getTrailer().replaceKey("/Info", info);

            QPDFWriter writer(one);
            writer.setOutputMemory();
            // The page's streams are already compressed: copy them as they are.
            writer.setDecodeLevel(qpdf_dl_none);
            writer.setCompressStreams(false);
            writer.write();
            std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
            // Copies the bytes, since the buffer is released at the end of each round.
            files.emplace_back(reinterpret_cast<const char*>(bytes->getBuffer()),
                               static_cast<qsizetype>(bytes->getSize()));
        }
    } catch (const std::exception&) {
        // Files finished before the failure are dropped, so a caller does not see a partial list.
        return {};
    }
    return files;
}

} // namespace porchlit
