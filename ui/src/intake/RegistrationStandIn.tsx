/** Stand-in until registration (Part 0.4) lands: the header's Scan and Add buttons open only this notice. */
export function RegistrationStandIn({ kind, onClose }: { kind: 'scan' | 'add'; onClose: () => void }) {
  return (
    <div className="fixed inset-0 z-[300] flex items-center justify-center bg-black/60" onClick={onClose}>
      <div
        role="dialog"
        className="w-96 rounded-xl bg-surface p-6 text-text-primary"
        onClick={(event) => event.stopPropagation()}
      >
        <p className="mb-4">
          {kind === 'scan' ? 'フォルダの登録' : 'ファイルの登録'}は準備中です。
        </p>
        <button type="button" className="rounded bg-accent px-4 py-2 text-white" onClick={onClose}>
          閉じる
        </button>
      </div>
    </div>
  );
}
