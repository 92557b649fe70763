// A small XML reader for the table packer: enough for bison's XML report
// (elements, attributes, character data, the five predefined entities,
// comments and the XML declaration). It builds the whole tree in memory;
// malformed input throws XmlError with the line where reading stopped.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct XmlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<XmlElement>> children;
  std::string text;  // character data directly inside the element

  // The attribute's value, or nullptr when the element has none.
  const std::string* attribute(const std::string& key) const;
  // The attribute's value; throws XmlError when it is missing.
  const std::string& required(const std::string& key) const;
  // The first child of that name, or nullptr.
  const XmlElement* child(const std::string& childName) const;
  // The first child of that name; throws XmlError when there is none.
  const XmlElement& requiredChild(const std::string& childName) const;
};

// Parses a whole document and returns its root element.
std::unique_ptr<XmlElement> parseXml(const std::string& text);
