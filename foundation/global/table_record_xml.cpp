#include "foundation/global/table_record_xml.h"

#include "foundation/xml/xml_reader.h"
#include "foundation/xml/xml_writer.h"

namespace dk6 {

std::string TableRecordToXML(TZqaAdsTable& table, std::string_view element) {
  std::string xml;
  xml.append("<").append(element).append(">\r\n");
  for (int i = 0; i < table.FieldCount(); ++i) {
    TField& field = table.Fields(i);
    xml += XmlStrTag(field.FieldName(), field.AsString());
  }
  xml.append("</").append(element).append(">\r\n");
  return xml;
}

int XMLToTableRecord(TZqaAdsTable& table, std::string_view xml) {
  for (int i = 0; i < table.FieldCount(); ++i) {
    TField& field = table.Fields(i);
    field.SetAsString(XmlReadStr(field.FieldName(), xml, ""));
  }
  return table.FieldCount();
}

}  // namespace dk6
