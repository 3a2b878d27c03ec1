#pragma once

// A family: one plain provider per argument. Members are equal when their arguments are equal, so a
// freshly built argument finds the member (and the value) made earlier for an equal one.
//
//   struct AreaDetailArgs { QString areaId; bool isCloud; QString projectId;
//       bool operator==(const AreaDetailArgs&) const = default; QString toString() const; };
//   const ProviderFamily<std::shared_ptr<AreaDetailController>, AreaDetailArgs> areaDetailControllerProvider(
//       "areaDetailControllerProvider", ProviderLifetime::AutoDispose, [](Ref& ref, const AreaDetailArgs& a)
//       {
//           auto c = std::make_shared<AreaDetailController>(...);
//           ref.onDispose([c] { c->dispose(); });
//           return c; });
//
//   m_controller = providers.read(areaDetailControllerProvider({areaId, isCloud, projectId}));
//
// The argument needs operator== and a toString() (used in the member's name, "family(text)").

#include <deque>

#include "core/providers/Provider.h"

template <typename T, typename Arg> class ProviderFamily
{
public:
    using Create = std::function<T(Ref&, const Arg&)>;

    ProviderFamily(QString name, ProviderLifetime lifetime, Create create)
        : m_name(std::move(name))
        , m_lifetime(lifetime)
        , m_create(std::move(create))
    { }
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    const QString& name() const { return m_name; }

    const Provider<T>& operator()(const Arg& arg) const
    {
        for (const auto& member : m_members) {
            if (member.arg == arg) {
                return *member.provider;
            }
        }
        auto create = m_create;
        auto& member = m_members.emplace_back(Member{arg,
            std::make_unique<Provider<T>>(m_name + QLatin1Char('(') + arg.toString() + QLatin1Char(')'),
                m_lifetime, [create, arg](Ref& ref) { return create(ref, arg); })});
        return *member.provider;
    }

private:
    struct Member
    {
        Arg arg;
        std::unique_ptr<Provider<T>> provider;
    };

    QString m_name;
    ProviderLifetime m_lifetime;
    Create m_create;
    // Members live as long as the family (a global), so containers may key their state on them.
    mutable std::deque<Member> m_members;
};
