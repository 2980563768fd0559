#pragma once

#include "web/ui/ColHeader.h"
#include "web/ui/SimpleGrid.h"

// A SimpleGrid whose columns show fields.
class SimpleGridEx : public SimpleGrid {
public:
    SimpleGridEx(wxWindow* parent, const wxSize& size, const wxString& name)
        : SimpleGrid(parent, size, name), m_colHeader(this)
    {
    }

    ColHeader& colHeader() { return m_colHeader; }
    const ColHeader& colHeader() const { return m_colHeader; }

protected:
    // Gives the columns of the web pages, the publisher and the unique id
    // width 0, wherever they stand: they carry data without showing it.
    void hideDataColumns();

private:
    ColHeader m_colHeader;
};
