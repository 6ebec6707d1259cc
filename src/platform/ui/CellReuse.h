// The cells a scrolling view shows and the cells it keeps for reuse: the views in sight by key,
// pools by reuse identifier, and the factories registered for each identifier. Shared by the table
// and the collection view (cells, and the collection view's supplementary views). Main queue only.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::ui {

// Cell: a view with reuseIdentifier(), setReuseIdentifierInternal() and prepareForReuse(); one that
// also has setHighlighted(bool) leaves its highlight behind when it goes back to the pool.
template <typename Cell, typename Key> class CellReuse {
public:
    using CellPtr = std::shared_ptr<Cell>;
    using Factory = std::function<CellPtr()>;

    void registerFactory(const std::string& identifier, Factory factory) {
        m_factories[identifier] = std::move(factory);
    }

    // A pooled cell made ready for reuse, else a new one from the identifier's factory, else nullptr.
    CellPtr dequeue(const std::string& identifier) {
        auto& pool = m_pool[identifier];
        if (!pool.empty()) {
            auto cell = pool.back();
            pool.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto it = m_factories.find(identifier);
        if (it == m_factories.end() || !it->second) return nullptr;
        auto cell = it->second();
        if (cell) cell->setReuseIdentifierInternal(identifier);
        return cell;
    }

    // Puts a cell in sight under its key.
    void show(const Key& key, const CellPtr& cell) { m_visible[key] = cell; }

    // Takes the cell under a key out of sight and into its pool.
    void recycle(const Key& key) {
        auto it = m_visible.find(key);
        if (it == m_visible.end()) return;
        enqueue(it->second);
        m_visible.erase(it);
    }

    // Recycles every cell in sight whose key `keep` does not accept.
    template <typename Keep> void recycleUnless(Keep keep) {
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (!keep(it->first)) {
                enqueue(it->second);
                it = m_visible.erase(it);
            } else {
                ++it;
            }
        }
    }

    void recycleAll() {
        for (auto& [key, cell] : m_visible)
            enqueue(cell);
        m_visible.clear();
    }

    CellPtr cellAt(const Key& key) const {
        auto it = m_visible.find(key);
        return it == m_visible.end() ? nullptr : it->second;
    }

    std::optional<Key> keyOf(const Cell& cell) const {
        for (auto& [key, c] : m_visible)
            if (c.get() == &cell) return key;
        return std::nullopt;
    }

    // In key order.
    const std::map<Key, CellPtr>& visible() const { return m_visible; }

    std::vector<CellPtr> visibleCells() const {
        std::vector<CellPtr> out;
        for (auto& [key, c] : m_visible)
            out.push_back(c);
        return out;
    }

    std::vector<Key> visibleKeys() const {
        std::vector<Key> out;
        for (auto& [key, c] : m_visible)
            out.push_back(key);
        return out;
    }

    // How many cells wait in the pools.
    std::size_t poolSize() const {
        std::size_t n = 0;
        for (auto& [id, pool] : m_pool)
            n += pool.size();
        return n;
    }

private:
    // Out of the view tree; a cell without an identifier is not kept.
    void enqueue(const CellPtr& cell) {
        cell->removeFromSuperview();
        if constexpr (requires(Cell & c) { c.setHighlighted(false); }) cell->setHighlighted(false);
        if (!cell->reuseIdentifier().empty()) m_pool[cell->reuseIdentifier()].push_back(cell);
    }

    std::map<Key, CellPtr> m_visible;
    std::map<std::string, std::vector<CellPtr>> m_pool;
    std::map<std::string, Factory> m_factories;
};

} // namespace portico::ui
