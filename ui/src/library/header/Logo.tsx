/** Three rounded squares stacked along the diagonal, a play mark on the front one. */
export function Logo() {
  return (
    <svg viewBox="0 0 120 120" className="h-8 w-8" aria-hidden="true">
      <rect x="15" y="15" width="70" height="70" rx="12" fill="#3b82f6" />
      <rect x="25" y="25" width="70" height="70" rx="12" fill="#ef4444" />
      <rect x="35" y="35" width="70" height="70" rx="12" fill="#22c55e" />
      <path d="M60 54 L84 70 L60 86 Z" fill="#ffffff" />
    </svg>
  );
}
