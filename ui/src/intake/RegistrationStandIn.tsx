export type IntakeStandInKind = 'scan' | 'add' | 'relink' | 'thumbnails' | 'card-image';

const what: Record<IntakeStandInKind, string> = {
  scan: 'フォルダの登録',
  add: 'ファイルの登録',
  relink: '再リンク',
  thumbnails: 'サムネイルの再生成',
  'card-image': 'カード画像の設定',
};

/** Stand-in until media intake lands: its buttons open only this notice. */
export function RegistrationStandIn({ kind, onClose }: { kind: IntakeStandInKind; onClose: () => void }) {
  return (
    <div className="fixed inset-0 flex items-center justify-center bg-black/60" style={{ zIndex: 300 }} onClick={onClose}>
      <div
        role="dialog"
        data-testid="intake-stand-in"
        className="w-96 rounded-xl bg-surface p-6 text-text-primary"
        onClick={(event) => event.stopPropagation()}
      >
        <p className="mb-4">{what[kind]}は準備中です。</p>
        <button type="button" className="rounded bg-accent px-4 py-2 text-white" onClick={onClose}>
          閉じる
        </button>
      </div>
    </div>
  );
}
