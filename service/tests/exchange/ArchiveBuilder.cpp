/*
 * Packs a map of entry names and contents into zip bytes with libzip, entirely in memory.
 * workbook() fills such a map with the parts of a small .xlsx, and a caller may replace or add
 * entries before build() serialises them. build() leaves the builder unchanged, and reports a
 * failure to create, fill or close the archive by throwing std::runtime_error.
 */
#include "ArchiveBuilder.h"

#include <zip.h>

#include <stdexcept>

namespace gantt::exchange::testing {

std::string ArchiveBuilder::build() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = out ? zip_open_from_source(out, ZIP_TRUNCATE, &error) : nullptr;
    // The error object serves only the two creating calls above, and its text is not used, so it
    // is released before the result is checked.
    zip_error_fini(&error);
    if (!zip) throw std::runtime_error("cannot create zip in memory");
    zip_source_keep(out);  // stays alive after zip_close to be read back
    for (const auto& [name, content] : entries) {
        // The final 0 leaves ownership of the bytes with `entries`. libzip reads them only in
        // zip_close, so these strings must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(zip, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error("zip_file_add failed");
        if (store_only) zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");

    // The kept source now holds the finished archive. If stat or open fails here, the result is an
    // empty string and not an exception.
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(st.size);
        const zip_int64_t n = zip_source_read(out, bytes.data(), bytes.size());
        zip_source_close(out);
        // zip_source_read returns -1 on failure, which has to become 0 before the cast to an
        // unsigned size. A short read trims the string to what arrived.
        bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    }
    // Gives up the extra reference taken by zip_source_keep.
    zip_source_free(out);
    return bytes;
}

// The arguments are pasted in as raw XML, so a caller has to escape text and pass well-formed
// elements.
ArchiveBuilder ArchiveBuilder::workbook(const std::string& sheet_data,
                                        const std::string& shared_strings,
                                        const std::string& cell_xfs, const std::string& num_fmts) {
    const std::string ns =
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    ArchiveBuilder b;
    b.entries["[Content_Types].xml"] =
        "<?xml version=\"1.0\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    // A reader finds the sheet by a chain of relations: this part leads to xl/workbook.xml, whose
    // rId1 resolves through workbook.xml.rels to worksheets/sheet1.xml. The names and ids must
    // agree along the chain.
    b.entries["_rels/.rels"] =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    b.entries["xl/workbook.xml"] =
        "<?xml version=\"1.0\"?><workbook " + ns +
        "><sheets><sheet name=\"任务\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    b.entries["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        rel +
        "sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        rel +
        "styles\" Target=\"styles.xml\"/>"
        "</Relationships>";
    b.entries["xl/worksheets/sheet1.xml"] = "<?xml version=\"1.0\"?><worksheet " + ns +
                                            "><sheetData>" + sheet_data +
                                            "</sheetData></worksheet>";
    b.entries["xl/sharedStrings.xml"] =
        "<?xml version=\"1.0\"?><sst " + ns + ">" + shared_strings + "</sst>";
    b.entries["xl/styles.xml"] = "<?xml version=\"1.0\"?><styleSheet " + ns + ">" +
                                 (num_fmts.empty() ? "" : "<numFmts>" + num_fmts + "</numFmts>") +
                                 "<cellXfs>" + cell_xfs + "</cellXfs></styleSheet>";
    return b;
}

}  // namespace gantt::exchange::testing
